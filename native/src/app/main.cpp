#include "app/startup.h"
#include "bridge/bridge_log.h"

int main() {
    orvane::app::install_out_of_memory_handler();
    // A closed standard output or a reader that went away must not end the application.
    orvane::bridge::ignore_sigpipe();
    orvane::shell::Builder builder = orvane::app::assemble_shell();
    return orvane::app::run_application(std::move(builder), orvane::config::build_context);
}
