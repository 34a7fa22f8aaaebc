// The native half of the quick-reply bridge: a thread that checks the clipboard sequence number
// every CLIPBOARD_POLL_MS, gates each change on the main window's focus history and the
// foreground program, and sends the trimmed text to the pages as "clipboard-quick-reply".
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/result/result.h"
#include "native/src/bridge/focus_tracking.h"
#include "native/src/bridge/monotonic.h"
#include "native/src/bridge/platform_readers.h"
#include "native/src/bridge/take_over.h"

namespace orvane::bridge {

// Emits an event with a JSON payload to every page: none on success, else the error text.
using EmitFn = std::function<Status(const std::string& event, const nlohmann::json& payload)>;

inline constexpr const char* QUICK_REPLY_EVENT = "clipboard-quick-reply";

// Everything the monitor touches outside itself, so that its decisions run without a display.
struct MonitorDeps {
    std::function<std::uint32_t()> sequence_number;
    std::function<std::vector<ClipboardOwner>()> new_clipboard_owners;
    ProcessNameOf owner_process_name;
    std::function<std::optional<std::string>()> foreground_process_name;
    std::function<std::optional<std::string>()> read_clipboard_text;
    EmitFn emit;
    std::function<void(std::string_view)> log;
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<MonotonicInstant()> now;
    const std::atomic<bool>* window_focused = nullptr;
    OptionalInstantLock* last_blur_at = nullptr;
    OptionalInstantLock* last_refocus_at = nullptr;
};

// The process's own readers, clock, log and focus state, with `emit` for the event.
MonitorDeps live_monitor_deps(EmitFn emit);

// What the monitor keeps from one check to the next.
struct MonitorState {
    std::uint32_t last_seen = 0;
    std::optional<ForwardedText> last_forwarded;
};

// Reads the first sequence number, logs the start line and returns the state to start from.
MonitorState start_monitor(const MonitorDeps& deps);

// One round of the loop: pause, then check the sequence number against the last seen one and
// handle a change (which updates the last seen number before anything else).
void run_one_check(MonitorState& state, const MonitorDeps& deps);

// The thread body started by the set-up step; never returns.
[[noreturn]] void clipboard_monitor(EmitFn emit);

}  // namespace orvane::bridge
