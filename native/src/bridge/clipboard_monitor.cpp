#include "native/src/bridge/clipboard_monitor.h"

#include <thread>

#include "native/src/bridge/bridge_log.h"
#include "native/src/bridge/gate.h"
#include "native/src/bridge/platform_readers.h"
#include "native/src/bridge/text.h"

namespace orvane::bridge {
namespace {

constexpr std::size_t PREVIEW_LENGTH = 8;

// Takes the instant's lock only for the comparison, so no lock is held while logging.
bool instant_within(OptionalInstantLock& instant, const MonitorDeps& deps, std::uint64_t limit_ms) {
    auto value = instant.lock();
    return within_window(*value, deps.now(), limit_ms);
}

GateValues read_gate_values(const MonitorDeps& deps) {
    GateValues values;
    values.focused = deps.window_focused->load();
    values.foreground = deps.foreground_process_name();
    values.allowed = is_quick_reply_tool(values.foreground);
    values.in_capture_window = instant_within(*deps.last_blur_at, deps, CAPTURE_WINDOW_MS);
    values.in_refocus_grace = instant_within(*deps.last_refocus_at, deps, REFOCUS_GRACE_MS);
    return values;
}

void forward_text(MonitorState& state, const std::vector<ClipboardOwner>& owners, const MonitorDeps& deps) {
    const std::optional<std::string> text = deps.read_clipboard_text();
    if (!text) {
        deps.log("[QJ-DEBUG] skip: no text (image or delayed render)");
        return;
    }
    const std::string trimmed(trim_white_space(*text));
    if (trimmed.empty()) {
        deps.log("[QJ-DEBUG] skip: empty text");
        return;
    }
    if (is_take_over(state.last_forwarded, trimmed, owners, deps.owner_process_name)) {
        deps.log("[QJ-DEBUG] skip: same text taken over by another owner (clipboard manager)");
        return;
    }
    deps.log("[QJ-DEBUG] text length=" + std::to_string(count_scalar_values(trimmed)) +
             " preview=" + std::string(first_scalar_values(trimmed, PREVIEW_LENGTH)) + "…");
    const Status emitted = deps.emit(QUICK_REPLY_EVENT, {{"text", trimmed}});
    if (!emitted) {
        deps.log("[QJ-DEBUG] emit failed: " + emitted.error());
        return;
    }
    deps.log("[QJ-DEBUG] Clipboard event emitted");
    // The latest owner is the one whose text was read.
    std::optional<std::uint32_t> client;
    if (!owners.empty()) {
        client = owners.back().client;
    }
    state.last_forwarded = ForwardedText{trimmed, client};
}

}  // namespace

MonitorDeps live_monitor_deps(EmitFn emit) {
    MonitorDeps deps;
    deps.sequence_number = get_clipboard_sequence_number;
    deps.new_clipboard_owners = take_new_clipboard_owners;
    deps.owner_process_name = clipboard_owner_process_name;
    deps.foreground_process_name = foreground_process_name;
    deps.read_clipboard_text = read_clipboard_text;
    deps.emit = std::move(emit);
    deps.log = bridge_log;
    deps.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    deps.now = monotonic_now;
    deps.window_focused = &WINDOW_FOCUSED;
    deps.last_blur_at = &LAST_BLUR_AT;
    deps.last_refocus_at = &LAST_REFOCUS_AT;
    return deps;
}

MonitorState start_monitor(const MonitorDeps& deps) {
    MonitorState state;
    state.last_seen = deps.sequence_number();
    // Owners from before the start belong to changes that are never reported.
    (void)deps.new_clipboard_owners();
    deps.log("[QJ-DEBUG] clipboard monitor started, initial seq=" + std::to_string(state.last_seen));
    return state;
}

void run_one_check(MonitorState& state, const MonitorDeps& deps) {
    deps.sleep(std::chrono::milliseconds(CLIPBOARD_POLL_MS));
    const std::uint32_t current = deps.sequence_number();
    if (current == state.last_seen) {
        return;
    }
    state.last_seen = current;
    // Taken for every change, so that each change sees only its own owners.
    const std::vector<ClipboardOwner> owners = deps.new_clipboard_owners();
    deps.log("[QJ-DEBUG] Clipboard changed, seq=" + std::to_string(current));

    const GateValues values = read_gate_values(deps);
    deps.log(format_state_line(values));
    switch (decide_gate(values)) {
        case GateDecision::skip_our_window_focused:
            deps.log("[QJ-DEBUG] skip: our window focused (user normal copy)");
            return;
        case GateDecision::skip_gate_denied:
            deps.log("[QJ-DEBUG] skip: gate denied");
            return;
        case GateDecision::pass:
            forward_text(state, owners, deps);
            return;
    }
}

void clipboard_monitor(EmitFn emit) {
    const MonitorDeps deps = live_monitor_deps(std::move(emit));
    MonitorState state = start_monitor(deps);
    for (;;) {
        run_one_check(state, deps);
    }
}

}  // namespace orvane::bridge
