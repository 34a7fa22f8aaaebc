#include "app/commands.h"
#include "app/startup.h"

namespace orvane::app {

shell::Builder assemble_shell() {
    shell::Builder builder;
    builder.register_dialog_service();
    builder.register_notification_service();
    builder.setup([](shell::AppHandle) {});
    builder.on_window_event([](const std::string&, const shell::WindowEvent&) {});
    builder.dispatcher(dispatch_command);
    return builder;
}

}  // namespace orvane::app
