#pragma once
// Settings of the web engine that only the process environment carries.

namespace orvane::shell {

// Must run before the web context exists and before any other thread reads the environment.
void prepare_engine_environment();

}  // namespace orvane::shell
