#include "app/startup.h"

int main() {
    orvane::app::install_out_of_memory_handler();
    orvane::shell::Builder builder = orvane::app::assemble_shell();
    return orvane::app::run_application(std::move(builder), orvane::config::build_context);
}
