// Which program a window belongs to on X11: its process is found through _NET_WM_PID on the
// window or an ancestor, else through the X-Resource extension (which knows the client of any
// window, also an unmapped one without properties), and is named from /proc.
#pragma once

#include <optional>
#include <string>

#include "native/src/bridge/x11_support.h"

namespace orvane::bridge::x11 {

// The lower-cased executable name of the process of `window` (see process_name.h); none when the
// window is gone or its process cannot be told. `wm_pid` is the _NET_WM_PID atom.
std::optional<std::string> window_process_name(const Display& display, xcb_atom_t wm_pid, xcb_window_t window);

}  // namespace orvane::bridge::x11
