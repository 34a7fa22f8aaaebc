#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "native/src/app/commands.h"
#include "native/src/app/startup.h"
#include "native/src/bridge/clipboard_monitor.h"
#include "native/src/bridge/focus_tracking.h"

namespace orvane::app {

namespace {

// Called once by the shell on the main thread, after the window "main" exists: starts the
// clipboard monitor on a detached thread of its own that runs until the process ends.
void setup(shell::AppHandle app) {
    try {
        std::thread monitor([app] {
            bridge::clipboard_monitor(
                [app](const std::string& event, const nlohmann::json& payload) { return app.emit(event, payload); });
        });
        monitor.detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "failed to start the clipboard monitor thread: %s\n", e.what());
        std::exit(STARTUP_FAILURE_EXIT_CODE);
    }
}

void on_window_event(const std::string&, const shell::WindowEvent& event) {
    if (event.kind == shell::WindowEvent::Kind::Focused) bridge::on_window_focus(event.focused);
}

}  // namespace

shell::Builder assemble_shell() {
    shell::Builder builder;
    builder.register_dialog_service();
    builder.register_notification_service();
    builder.setup(setup);
    builder.on_window_event(on_window_event);
    register_commands(builder);
    return builder;
}

}  // namespace orvane::app
