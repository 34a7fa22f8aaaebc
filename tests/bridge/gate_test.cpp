/*
 * Tests the gate's pure helpers, with no shared state: the elapsed-time window check, the pass or
 * skip decision, tool-name matching, and the debug state line with its quoting of the foreground
 * name.
 */
#include "native/src/bridge/gate.h"

#include <gtest/gtest.h>

namespace orvane::bridge {
namespace {

MonotonicInstant at(std::int64_t seconds, std::int64_t nanoseconds = 0) {
    return {seconds, nanoseconds};
}

// Elapsed time is cut to whole milliseconds before it is compared, and the limit is inclusive.
// 10000.999999 ms counts as 10000 and is inside, while 10001 ms is outside. When now is earlier
// than since, elapsed counts as zero.
TEST(GateWindow, CountsWholeMillisecondsUpToTheLimit) {
    const MonotonicInstant since = at(100, 500'000'000);
    struct Case {
        MonotonicInstant now;
        std::uint64_t limit;
        bool inside;
    };
    const Case cases[] = {
        {at(110, 500'000'000), 10000, true},   // 10000 ms
        {at(110, 500'999'999), 10000, true},   // 10000.999999 ms
        {at(110, 501'000'000), 10000, false},  // 10001 ms
        {at(102, 500'000'000), 2000, true},
        {at(102, 501'000'000), 2000, false},
        {at(100, 0), 2000, true},  // stored instant later than now: zero elapsed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(within_window(since, c.now, c.limit), c.inside) << c.now.seconds << "." << c.now.nanoseconds;
    }
    // With no recorded instant the check fails, whatever the limit.
    EXPECT_FALSE(within_window(std::nullopt, at(100), 10000));
}

// When focused, only the refocus grace passes; allowed and the capture window are ignored. When
// unfocused, any one of the three reasons passes, and none gives skip_gate_denied.
TEST(GateDecision, FollowsTheFocusTestThenTheThreeReasons) {
    using enum GateDecision;
    struct Case {
        bool focused, allowed, capture, grace;
        GateDecision expected;
    };
    const Case cases[] = {
        {false, false, false, false, skip_gate_denied},
        {false, true, false, false, pass},
        {false, false, true, false, pass},
        {false, false, false, true, pass},
        {false, true, true, true, pass},
        {true, false, false, false, skip_our_window_focused},
        {true, true, false, false, skip_our_window_focused},
        {true, false, true, false, skip_our_window_focused},
        {true, true, true, false, skip_our_window_focused},
        {true, false, false, true, pass},
        {true, true, true, true, pass},
    };
    for (const Case& c : cases) {
        const GateValues values{.focused = c.focused,
                                .foreground = std::nullopt,
                                .allowed = c.allowed,
                                .in_capture_window = c.capture,
                                .in_refocus_grace = c.grace};
        EXPECT_EQ(decide_gate(values), c.expected)
            << c.focused << c.allowed << c.capture << c.grace;
    }
}

// Exact, case-sensitive comparison with three names, so callers must lower-case first. A name with
// a suffix does not match, and an empty or absent name is rejected.
TEST(GateTool, MatchesOnlyWholeLowerCasedToolNames) {
    EXPECT_TRUE(is_quick_reply_tool("qj.exe"));
    EXPECT_TRUE(is_quick_reply_tool("鹊金.exe"));
    EXPECT_TRUE(is_quick_reply_tool("quejin.exe"));
    EXPECT_FALSE(is_quick_reply_tool("QJ.exe"));
    EXPECT_FALSE(is_quick_reply_tool("qj.exe.bak"));
    EXPECT_FALSE(is_quick_reply_tool(""));
    EXPECT_FALSE(is_quick_reply_tool(std::nullopt));
}

// Booleans are written as true or false. The foreground is written as None, or as Some( ) around
// the quoted name.
TEST(GateStateLine, WritesValuesAndQuotedForeground) {
    GateValues values;
    values.focused = true;
    values.in_refocus_grace = true;
    EXPECT_EQ(format_state_line(values),
              "[QJ-DEBUG] focused=true foreground=None allowed=false in_capture_window=false "
              "in_refocus_grace=true");

    // Reset to defaults so that only the fields set below differ.
    values = GateValues{};
    values.foreground = "qj.exe";
    values.allowed = true;
    values.in_capture_window = true;
    EXPECT_EQ(format_state_line(values),
              "[QJ-DEBUG] focused=false foreground=Some(\"qj.exe\") allowed=true "
              "in_capture_window=true in_refocus_grace=false");
}

TEST(GateStateLine, QuotesNamesWithEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"鹊金.exe", "\"鹊金.exe\""},
        {"a\"b\\c", R"("a\"b\\c")"},
        {std::string("t\tn\nr\rz\0", 8), R"("t\tn\nr\rz\0")"},
        {"\x01\x1b\x7f\xc2\x85", R"("\u{1}\u{1b}\u{7f}\u{85}")"},
    };
    for (const auto& [name, quoted] : cases) {
        EXPECT_EQ(quote_for_log(name), quoted);
    }
}

}  // namespace
}  // namespace orvane::bridge
