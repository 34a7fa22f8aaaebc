#pragma once
// The process's standard descriptors 0, 1 and 2.

namespace orvane::app {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file or
// connection opened later (the X11 connection above all) can take one of them and receive what
// the program writes to standard output or standard error. Call it first thing in main, before
// anything opens a descriptor.
void open_closed_standard_descriptors();

}  // namespace orvane::app
