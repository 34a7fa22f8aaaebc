/*
 * Tests on_window_focus, which sets the process-wide WINDOW_FOCUSED flag, stamps LAST_BLUR_AT or
 * LAST_REFOCUS_AT, and prints a time-stamped line to standard output. The fixture resets all three
 * to their start values before each test. It also sets APPDATA to a private temporary folder for
 * the life of the test. Output is captured from descriptor 1, and log_messages strips the
 * "[HH:MM:SS] " prefix before comparing.
 */
#include "native/src/bridge/focus_tracking.h"

#include <gtest/gtest.h>

#include "tests/bridge/test_support.h"

namespace orvane::bridge {
namespace {

using testing::EnvOverride;
using testing::StdoutCapture;
using testing::TempDir;

constexpr const char* BLUR_LINE = "[QJ-DEBUG] window blurred, capture window opens (10000ms)";
constexpr const char* REFOCUS_LINE = "[QJ-DEBUG] window refocused, grace window opens (2000ms)";

// The handler's state is process-wide; every test starts it as the process does.
class FocusTrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.set("APPDATA", m_dir.path().string());
        WINDOW_FOCUSED.store(false);
        *LAST_BLUR_AT.lock() = std::nullopt;
        *LAST_REFOCUS_AT.lock() = std::nullopt;
    }

    TempDir m_dir;
    EnvOverride m_env;
};

TEST_F(FocusTrackingTest, ReportsChangeStateAndLogAsTheTableSays) {
    struct Case {
        const char* name;
        std::vector<bool> reports;  // true: gain
        std::vector<std::string> lines;
        bool focused;
        bool blur_set;
        bool refocus_set;
    };
    // Read together, the cases show that a gain while already focused neither logs nor stamps. A
    // loss logs and stamps every time, even when already unfocused. The first gain after start
    // counts because focus starts as false.
    const Case cases[] = {
        {"first gain after start", {true}, {REFOCUS_LINE}, true, false, true},
        {"two gains", {true, true}, {REFOCUS_LINE}, true, false, true},
        {"two losses", {false, false}, {BLUR_LINE, BLUR_LINE}, false, true, false},
        {"gain loss gain", {true, false, true}, {REFOCUS_LINE, BLUR_LINE, REFOCUS_LINE}, true, true, true},
    };
    for (const Case& c : cases) {
        // Called again per case because the globals outlive each iteration of this loop.
        SetUp();
        StdoutCapture out;
        for (const bool gained : c.reports) {
            on_window_focus(gained);
        }
        EXPECT_EQ(testing::log_messages(out.finish()), c.lines) << c.name;
        EXPECT_EQ(WINDOW_FOCUSED.load(), c.focused) << c.name;
        EXPECT_EQ(LAST_BLUR_AT.lock()->has_value(), c.blur_set) << c.name;
        EXPECT_EQ(LAST_REFOCUS_AT.lock()->has_value(), c.refocus_set) << c.name;
    }
}

// The blur stamp falling between the readings around the second loss shows that the second loss
// overwrote the first. The refocus stamp falling before after_gain shows that the second gain left
// it alone.
TEST_F(FocusTrackingTest, EachInstantHoldsTheTimeOfItsLatestReport) {
    StdoutCapture out;
    on_window_focus(false);
    const MonotonicInstant before_second_loss = monotonic_now();
    on_window_focus(false);
    const MonotonicInstant before_gain = monotonic_now();
    on_window_focus(true);
    const MonotonicInstant after_gain = monotonic_now();
    on_window_focus(true);  // a gain while focused changes nothing
    out.finish();

    const MonotonicInstant blur = LAST_BLUR_AT.lock()->value();
    const MonotonicInstant refocus = LAST_REFOCUS_AT.lock()->value();
    EXPECT_GE(blur, before_second_loss);
    EXPECT_LE(blur, before_gain);
    EXPECT_GE(refocus, before_gain);
    EXPECT_LE(refocus, after_gain);
}

}  // namespace
}  // namespace orvane::bridge
