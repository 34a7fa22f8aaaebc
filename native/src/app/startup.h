#pragma once
// The process's start-up: assembles the shell, builds the application context on a thread of
// its own with an 8 MiB stack, and runs the application.

#include <functional>

#include "native/src/app/application_context.h"
#include "shell/core/shell.h"

namespace orvane::app {

inline constexpr int STARTUP_FAILURE_EXIT_CODE = 101;
inline constexpr std::size_t CONTEXT_THREAD_STACK_BYTES = 8u * 1024u * 1024u;

using ContextBuilder = std::function<ApplicationContext(assets::AssetTable)>;

// The shell builder with the application's services, set-up step, window-event handler and
// page commands.
shell::Builder assemble_shell();

// Runs the application. On success it does not return; on a start-up failure it writes the
// failure to standard error and returns STARTUP_FAILURE_EXIT_CODE.
int run_application(shell::Builder builder, const ContextBuilder& build_context);

// Ends the process at once with an out-of-memory report when an allocation fails.
void install_out_of_memory_handler();

}  // namespace orvane::app
