/*
 * Tests drive the clipboard monitor one check at a time through FakeSystem, which supplies every
 * dependency as a lambda or pointer over its own fields. Each test sets the sequence number,
 * owners, process names, foreground name, focus instants and clipboard text. It then calls
 * start_monitor or run_one_check and compares the recorded log lines, pauses and emitted events
 * with expected values. The lambdas capture `this` and read the fields at call time, so a field
 * changed after deps() still reaches later checks. The table tests build a fresh FakeSystem per
 * case, so nothing carries over between cases.
 */
#include "native/src/bridge/clipboard_monitor.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace orvane::bridge {
namespace {

using Lines = std::vector<std::string>;

// Stands in for the system around the monitor: a settable clipboard and foreground program, a
// fixed clock, the focus state, and records of log lines, pauses and emitted events.
struct FakeSystem {
    // Returned as the clipboard's sequence number; a check counts a change whenever this differs
    // from state.last_seen, even if it is lower.
    std::uint32_t sequence = 0;
    // Handed out once: new_clipboard_owners swaps in an empty vector, so a later check sees no
    // owners unless the test refills this.
    std::vector<ClipboardOwner> owners;  // taken by the monitor
    // A window missing from this map yields std::nullopt, which is how a program with an unknown
    // name is modelled.
    std::map<std::uint32_t, std::string> process_names;  // window -> executable name
    std::optional<std::string> foreground;
    std::optional<std::string> clipboard_text;
    // When set, emit still records the event and then returns this message as a failure.
    std::optional<std::string> emit_error;
    // Fixed clock; set_ago counts back from this value, so elapsed times in the tests are exact.
    MonotonicInstant now{1000, 0};
    std::atomic<bool> focused{false};
    OptionalInstantLock last_blur_at{"LAST_BLUR_AT"};
    OptionalInstantLock last_refocus_at{"LAST_REFOCUS_AT"};

    Lines log;
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<std::pair<std::string, nlohmann::json>> emitted;

    MonitorDeps deps() {
        MonitorDeps d;
        d.sequence_number = [this] { return sequence; };
        // std::exchange returns the pending owners and leaves the vector empty in one step.
        d.new_clipboard_owners = [this] { return std::exchange(owners, {}); };
        d.owner_process_name = [this](std::uint32_t window) -> std::optional<std::string> {
            const auto it = process_names.find(window);
            if (it == process_names.end()) return std::nullopt;
            return it->second;
        };
        d.foreground_process_name = [this] { return foreground; };
        d.read_clipboard_text = [this] { return clipboard_text; };
        // The event is recorded before any failure is returned, so a failed emission still shows
        // up in `emitted`.
        d.emit = [this](const std::string& event, const nlohmann::json& payload) -> Status {
            emitted.emplace_back(event, payload);
            if (emit_error) return fail(*emit_error);
            return {};
        };
        d.log = [this](std::string_view line) { log.emplace_back(line); };
        // Only records the pause, so a check never actually waits.
        d.sleep = [this](std::chrono::milliseconds pause) { pauses.push_back(pause); };
        d.now = [this] { return now; };
        // deps() hands out raw pointers to these fields, so the FakeSystem must outlive the
        // MonitorDeps it returns.
        d.window_focused = &focused;
        d.last_blur_at = &last_blur_at;
        d.last_refocus_at = &last_refocus_at;
        return d;
    }

    // Sets an instant this many milliseconds before `now`.
    void set_ago(OptionalInstantLock& instant, std::int64_t ms) {
        // Works in nanoseconds and splits the result back into seconds and nanoseconds. Example:
        // now {1000, 0} and ms 10001 give 1,000,000,000,000 − 10,001,000,000 = 989,999,000,000 ns,
        // stored as {989, 999000000}.
        const std::int64_t total_ns = now.seconds * 1'000'000'000 + now.nanoseconds - ms * 1'000'000;
        *instant.lock() = MonotonicInstant{total_ns / 1'000'000'000, total_ns % 1'000'000'000};
    }
};

// start_monitor takes the current number as already seen. The following check finds no change, so
// it logs nothing beyond the start line and only pauses 150 ms.
TEST(ClipboardMonitor, StartsFromTheCurrentNumberAndPausesBeforeEachCheck) {
    FakeSystem system;
    system.sequence = 41;
    const MonitorDeps deps = system.deps();

    MonitorState state = start_monitor(deps);
    run_one_check(state, deps);

    EXPECT_EQ(state.last_seen, 41u);
    EXPECT_EQ(system.log, Lines{"[QJ-DEBUG] clipboard monitor started, initial seq=41"});
    EXPECT_EQ(system.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(150)});
}

// Each case starts at last_seen 7 and moves the sequence to 8, so exactly one change is handled.
// The expected log is the "changed" line followed by the case's lines. The cases probe the edges:
// a refocus 2000 ms ago is still in grace and 2001 ms is not; a blur 10000 ms ago is still in the
// capture window and 10001 ms is not.
TEST(ClipboardMonitor, HandlesEachChangeAsTheGateAndTheTextDecide) {
    // Shared state line for cases where the tool is in front and the window is unfocused, which
    // the gate allows.
    const std::string tool_state =
        "[QJ-DEBUG] focused=false foreground=Some(\"qj.exe\") allowed=true in_capture_window=false "
        "in_refocus_grace=false";
    struct Case {
        const char* name;
        bool focused;
        std::optional<std::string> foreground;
        std::optional<std::int64_t> blur_ms_ago;
        std::optional<std::int64_t> refocus_ms_ago;
        std::optional<std::string> text;
        std::optional<std::string> emit_error;
        Lines lines;  // after the "changed" line
        std::optional<std::string> sent;
    };
    // Text is trimmed before it is measured and sent. For example, "  hello \n" becomes "hello",
    // length 5. The preview is the first 8 scalar values followed by "…", as in the 20-character
    // case.
    const Case cases[] = {
        {"tool in front", false, "qj.exe", std::nullopt, std::nullopt, "  hello \n", std::nullopt,
         {tool_state, "[QJ-DEBUG] text length=5 preview=hello…", "[QJ-DEBUG] Clipboard event emitted"},
         "hello"},
        {"own window focused after grace", true, "orvane", std::nullopt, 2001, "x", std::nullopt,
         {"[QJ-DEBUG] focused=true foreground=Some(\"orvane\") allowed=false in_capture_window=false "
          "in_refocus_grace=false",
          "[QJ-DEBUG] skip: our window focused (user normal copy)"},
         std::nullopt},
        {"own window focused within grace", true, "orvane", std::nullopt, 2000, "x", std::nullopt,
         {"[QJ-DEBUG] focused=true foreground=Some(\"orvane\") allowed=false in_capture_window=false "
          "in_refocus_grace=true",
          "[QJ-DEBUG] text length=1 preview=x…", "[QJ-DEBUG] Clipboard event emitted"},
         "x"},
        {"focus lost too long ago", false, std::nullopt, 10001, std::nullopt, "x", std::nullopt,
         {"[QJ-DEBUG] focused=false foreground=None allowed=false in_capture_window=false "
          "in_refocus_grace=false",
          "[QJ-DEBUG] skip: gate denied"},
         std::nullopt},
        {"inside capture window", false, std::nullopt, 10000, std::nullopt, "二十个汉字二十个汉字二十个汉字二十个汉字",
         std::nullopt,
         {"[QJ-DEBUG] focused=false foreground=None allowed=false in_capture_window=true "
          "in_refocus_grace=false",
          "[QJ-DEBUG] text length=20 preview=二十个汉字二十个…", "[QJ-DEBUG] Clipboard event emitted"},
         "二十个汉字二十个汉字二十个汉字二十个汉字"},
        {"no text", false, "qj.exe", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         {tool_state, "[QJ-DEBUG] skip: no text (image or delayed render)"}, std::nullopt},
        {"only whitespace", false, "qj.exe", std::nullopt, std::nullopt, " \u3000\n", std::nullopt,
         {tool_state, "[QJ-DEBUG] skip: empty text"}, std::nullopt},
        {"emission fails", false, "qj.exe", std::nullopt, std::nullopt, "hi", "no listener",
         {tool_state, "[QJ-DEBUG] text length=2 preview=hi…", "[QJ-DEBUG] emit failed: no listener"}, "hi"},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        system.focused = c.focused;
        system.foreground = c.foreground;
        system.clipboard_text = c.text;
        system.emit_error = c.emit_error;
        if (c.blur_ms_ago) {
            system.set_ago(system.last_blur_at, *c.blur_ms_ago);
        }
        if (c.refocus_ms_ago) {
            system.set_ago(system.last_refocus_at, *c.refocus_ms_ago);
        }
        const MonitorDeps deps = system.deps();
        // last_seen starts at 7 so that setting the sequence to 8 below counts as one change.
        MonitorState state{7, std::nullopt};
        system.sequence = 8;
        run_one_check(state, deps);

        Lines expected{"[QJ-DEBUG] Clipboard changed, seq=8"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(system.log, expected) << c.name;
        // A forwarded change is a single "clipboard-quick-reply" event whose payload is {"text":
        // trimmed text}.
        if (c.sent) {
            ASSERT_EQ(system.emitted.size(), 1u) << c.name;
            EXPECT_EQ(system.emitted[0].first, "clipboard-quick-reply");
            EXPECT_EQ(system.emitted[0].second, nlohmann::json({{"text", *c.sent}})) << c.name;
        } else {
            EXPECT_TRUE(system.emitted.empty()) << c.name;
        }
    }
}

// A change is judged once. Here it is skipped for lack of text, and the second check with the same
// number logs nothing more, even though the skip was not final.
TEST(ClipboardMonitor, NeverExaminesADroppedChangeAgainAndCountsAnyDifference) {
    FakeSystem system;
    system.foreground = "qj.exe";
    const MonitorDeps deps = system.deps();
    MonitorState state{5, std::nullopt};

    system.sequence = 3;  // lower than before: still a change
    run_one_check(state, deps);
    // The sequence is still 3, equal to last_seen, so this check adds no lines.
    run_one_check(state, deps);

    EXPECT_EQ(state.last_seen, 3u);
    EXPECT_EQ(system.log,
              (Lines{"[QJ-DEBUG] Clipboard changed, seq=3",
                     "[QJ-DEBUG] focused=false foreground=Some(\"qj.exe\") allowed=true "
                     "in_capture_window=false in_refocus_grace=false",
                     "[QJ-DEBUG] skip: no text (image or delayed render)"}));
}

// A reply forwarded from the tool, then a second change: a clipboard manager's take-over of the
// same text is not forwarded; a new copy of the same reply by the tool, or by the program that
// served it before, is.
TEST(ClipboardMonitor, ForwardsTheSameTextAgainOnlyFromTheToolOrTheSameProgram) {
    // Only each owner's window member is looked up in process_names. unnamed and unnamed_other
    // share their second member and differ only in window.
    const ClipboardOwner tool{0x400001, 0x400000};
    const ClipboardOwner tool_again{0x600001, 0x600000};  // a new process of the tool
    const ClipboardOwner manager{0x800001, 0x800000};
    const ClipboardOwner unnamed{0xa00001, 0xa00000};       // a program whose name is unknown
    const ClipboardOwner unnamed_other{0xa00002, 0xa00000};  // another window of it
    struct Case {
        const char* name;
        ClipboardOwner first;
        std::vector<ClipboardOwner> second;
        std::string second_text;
        bool forwarded_again;
    };
    const Case cases[] = {
        {"manager takes over the reply", tool, {manager}, "REPLY", false},
        {"tool copies the same reply again", tool, {tool_again}, "REPLY", true},
        {"tool copies, manager takes over within one check", tool, {tool_again, manager}, "REPLY", true},
        {"the same program copies the reply again", unnamed, {unnamed_other}, "REPLY", true},
        {"manager takes over another text", tool, {manager}, "OTHER", true},
        {"owners unknown", tool, {}, "REPLY", true},
    };
    // The first check forwards "REPLY" from c.first. The second check offers c.second and
    // c.second_text, and the case states whether a second event follows. An empty owner list, or
    // any tool owner among several, still forwards.
    for (const Case& c : cases) {
        FakeSystem system;
        system.foreground = "qj.exe";
        // The unnamed windows are left out on purpose, so their name lookups yield std::nullopt.
        system.process_names = {{tool.window, "qj.exe"}, {tool_again.window, "qj.exe"}, {manager.window, "clipman"}};
        const MonitorDeps deps = system.deps();
        MonitorState state{1, std::nullopt};

        system.sequence = 2;
        system.owners = {c.first};
        system.clipboard_text = "REPLY";
        run_one_check(state, deps);
        system.sequence = 3;
        system.owners = c.second;
        system.clipboard_text = c.second_text;
        // Cleared so that log.back() below is the last line of the second check alone.
        system.log.clear();
        run_one_check(state, deps);

        ASSERT_EQ(system.emitted.size(), c.forwarded_again ? 2u : 1u) << c.name;
        if (c.forwarded_again) {
            EXPECT_EQ(system.emitted[1].second, nlohmann::json({{"text", c.second_text}})) << c.name;
        } else {
            EXPECT_EQ(system.log.back(), "[QJ-DEBUG] skip: same text taken over by another owner (clipboard manager)");
        }
    }
}

}  // namespace
}  // namespace orvane::bridge
