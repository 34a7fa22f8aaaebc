// The quick-reply gate: from the main window's focus history and the foreground program it
// decides whether a clipboard change came from the external quick-reply tool. Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "native/src/bridge/monotonic.h"

namespace orvane::bridge {

// Pause before each check of the clipboard sequence number.
inline constexpr std::uint64_t CLIPBOARD_POLL_MS = 150;

// Lower-cased executable names of the external quick-reply tool.
inline constexpr std::array<std::string_view, 3> QUICK_REPLY_TOOL_PROCESSES = {
    "qj.exe", "鹊金.exe", "quejin.exe"};

// The five values the gate looks at, each computed once per change, in this order.
struct GateValues {
    bool focused = false;
    std::optional<std::string> foreground;
    bool allowed = false;
    bool in_capture_window = false;
    bool in_refocus_grace = false;
};

enum class GateDecision { pass, skip_our_window_focused, skip_gate_denied };

// True when `name` is present and equals one of QUICK_REPLY_TOOL_PROCESSES exactly.
bool is_quick_reply_tool(const std::optional<std::string>& name);

// True when `since` is set and at most `limit_ms` whole milliseconds lie between it and `now`.
bool within_window(const std::optional<MonotonicInstant>& since, const MonotonicInstant& now,
                   std::uint64_t limit_ms);

// A change passes exactly when (not focused, or in the grace window) and (in the capture
// window, or the tool is in front, or in the grace window); the focus test comes first.
GateDecision decide_gate(const GateValues& values);

// The name in double quotes, with a backslash before quotes and backslashes and control
// characters written as escapes (\t, \r, \n, \0, else \u{hex}).
std::string quote_for_log(std::string_view text);

// "[QJ-DEBUG] focused=... foreground=None|Some(\"...\") allowed=... in_capture_window=...
// in_refocus_grace=..."
std::string format_state_line(const GateValues& values);

}  // namespace orvane::bridge
