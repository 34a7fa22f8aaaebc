#pragma once
// What the shell takes from the application: the application context turned into the shell's
// inputs, with the application's rules for who may call what.

#include "native/src/app/application_context.h"
#include "shell/core/shell.h"

namespace orvane::app {

// Takes the context over: its identifier, first window, pages and icon, and its command authority
// behind the gate of the shell's built-in commands. Fails when the configuration has no window.
Result<shell::ShellInputs> shell_inputs_of(ApplicationContext context);

}  // namespace orvane::app
