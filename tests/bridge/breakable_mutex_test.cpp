/*
 * Tests of LockedValue: a lock released normally stays usable, while one whose holder fails while
 * holding it becomes broken. Taking a broken lock prints "fatal: lock <name> is broken" on
 * standard error. It then stops a non-main thread and lets the process go on, or ends the process
 * on the main thread.
 */
#include "native/src/bridge/breakable_mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace orvane::bridge {
namespace {

// The exception leaves the scope while the guard is still held, which the tests then expect to
// have broken the lock.
void fail_while_holding(LockedValue<int>& value) {
    try {
        auto held = value.lock();
        *held = 1;
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
}

TEST(BreakableMutex, NormalReleaseKeepsTheLockUsable) {
    LockedValue<int> value("TEST_LOCK", 0);
    {
        auto held = value.lock();
        *held = 5;
    }
    EXPECT_FALSE(value.is_broken());
    EXPECT_EQ(*value.lock(), 5);
}

TEST(BreakableMutex, OtherThreadMeetingABrokenLockStopsAndTheProcessGoesOn) {
    LockedValue<int> value("TEST_LOCK", 0);
    fail_while_holding(value);
    ASSERT_TRUE(value.is_broken());

    bool went_past_lock = false;
    bool unwound = false;
    ::testing::internal::CaptureStderr();
    std::thread taker([&] {
        // Its destructor runs only if the thread unwinds, so unwound shows that lock() left the
        // thread that way and never returned to it.
        struct UnwindWitness {
            bool& flag;
            ~UnwindWitness() { flag = true; }
        } witness{unwound};
        auto held = value.lock();
        went_past_lock = true;
    });
    taker.join();
    const std::string report = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(went_past_lock);
    EXPECT_TRUE(unwound);
    EXPECT_NE(report.find("fatal: lock TEST_LOCK is broken"), std::string::npos) << report;
}

TEST(BreakableMutexDeathTest, MainThreadMeetingABrokenLockEndsTheProcess) {
    EXPECT_DEATH(
        {
            LockedValue<int> value("TEST_LOCK", 0);
            fail_while_holding(value);
            auto held = value.lock();
        },
        "fatal: lock TEST_LOCK is broken");
}

}  // namespace
}  // namespace orvane::bridge
