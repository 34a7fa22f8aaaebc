/*
 * Implements the quick-reply gate's decisions and its debug line. The name and time-window tests
 * produce the GateValues that decide_gate turns into a decision, and format_state_line prints the
 * same values as one log line. quote_for_log escapes the foreground name so that a log entry stays
 * on one line. No state is shared: each function depends only on its arguments.
 */
#include "native/src/bridge/gate.h"

#include <algorithm>
#include <cstdio>

namespace orvane::bridge {
namespace {

const char* bool_text(bool value) {
    return value ? "true" : "false";
}

void append_unicode_escape(std::string& out, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", value);
    out += buffer;
}

}  // namespace

bool is_quick_reply_tool(const std::optional<std::string>& name) {
    // The comparison is exact and case-sensitive, so a name that is not already lower-cased never
    // matches; an absent name never matches either.
    return name && std::find(QUICK_REPLY_TOOL_PROCESSES.begin(), QUICK_REPLY_TOOL_PROCESSES.end(),
                             *name) != QUICK_REPLY_TOOL_PROCESSES.end();
}

bool within_window(const std::optional<MonotonicInstant>& since, const MonotonicInstant& now,
                   std::uint64_t limit_ms) {
    // An unset start means the window never opened, so the result is false; a start after `now`
    // counts as 0 ms and so lies inside.
    return since && elapsed_whole_ms(*since, now) <= limit_ms;
}

GateDecision decide_gate(const GateValues& values) {
    // Our own window having focus skips the change unless the refocus grace is running, and this
    // test is made before the permission test.
    if (values.focused && !values.in_refocus_grace) {
        return GateDecision::skip_our_window_focused;
    }
    // Denied only when all three are false; for example, focused=false with only allowed=true
    // passes.
    if (!values.in_capture_window && !values.allowed && !values.in_refocus_grace) {
        return GateDecision::skip_gate_denied;
    }
    return GateDecision::pass;
}

std::string quote_for_log(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '\0': out += "\\0"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            append_unicode_escape(out, byte);
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls.
            append_unicode_escape(out, static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    out.push_back('"');
    return out;
}

std::string format_state_line(const GateValues& values) {
    std::string line = "[QJ-DEBUG] focused=";
    line += bool_text(values.focused);
    line += " foreground=";
    // An absent foreground prints None; a present one prints Some("...") with its escaped text.
    line += values.foreground ? "Some(" + quote_for_log(*values.foreground) + ")" : "None";
    line += " allowed=";
    line += bool_text(values.allowed);
    line += " in_capture_window=";
    line += bool_text(values.in_capture_window);
    line += " in_refocus_grace=";
    line += bool_text(values.in_refocus_grace);
    return line;
}

}  // namespace orvane::bridge
