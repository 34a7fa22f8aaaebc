#include "native/src/app/standard_descriptors.h"
#include "native/src/app/startup.h"
#include "native/src/bridge/bridge_log.h"

int main() {
    // Before anything opens a descriptor: a closed standard output would otherwise be taken by
    // the X11 connection, and the log lines written into it.
    orvane::app::open_closed_standard_descriptors();
    orvane::app::install_out_of_memory_handler();
    // A closed standard output or a reader that went away must not end the application.
    orvane::bridge::ignore_sigpipe();
    orvane::shell::Builder builder = orvane::app::assemble_shell();
    return orvane::app::run_application(std::move(builder), orvane::app::build_context);
}
