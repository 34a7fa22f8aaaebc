#include "native/src/bridge/focus_tracking.h"

#include <string>

#include "native/src/bridge/bridge_log.h"

namespace orvane::bridge {

constinit std::atomic<bool> WINDOW_FOCUSED{false};
constinit OptionalInstantLock LAST_BLUR_AT{"LAST_BLUR_AT"};
constinit OptionalInstantLock LAST_REFOCUS_AT{"LAST_REFOCUS_AT"};

void on_window_focus(bool gained) {
    const bool was_focused = WINDOW_FOCUSED.exchange(gained);
    if (!gained) {
        auto blur = LAST_BLUR_AT.lock();
        *blur = monotonic_now();
        bridge_log("[QJ-DEBUG] window blurred, capture window opens (" +
                   std::to_string(CAPTURE_WINDOW_MS) + "ms)");
    } else if (!was_focused) {
        auto refocus = LAST_REFOCUS_AT.lock();
        *refocus = monotonic_now();
        bridge_log("[QJ-DEBUG] window refocused, grace window opens (" +
                   std::to_string(REFOCUS_GRACE_MS) + "ms)");
    }
}

}  // namespace orvane::bridge
