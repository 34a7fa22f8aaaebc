/*
 * Reads CLOCK_MONOTONIC into a MonotonicInstant and measures the whole milliseconds between two
 * readings, for the gate's time windows.
 */
#include "native/src/bridge/monotonic.h"

#include <time.h>

namespace orvane::bridge {

MonotonicInstant monotonic_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return {static_cast<std::int64_t>(ts.tv_sec), static_cast<std::int64_t>(ts.tv_nsec)};
}

std::uint64_t elapsed_whole_ms(const MonotonicInstant& earlier, const MonotonicInstant& later) {
    // Equal or reversed instants give 0, so the subtraction below never yields a negative
    // duration.
    if (later <= earlier) {
        return 0;
    }
    std::int64_t seconds = later.seconds - earlier.seconds;
    std::int64_t nanoseconds = later.nanoseconds - earlier.nanoseconds;
    // Borrow a second: {1 s, 900,000,000 ns} to {2 s, 100,000,000 ns} gives 0 s and 200,000,000
    // ns, so 200 ms.
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += 1'000'000'000;
    }
    return static_cast<std::uint64_t>(seconds) * 1000 +
           static_cast<std::uint64_t>(nanoseconds / 1'000'000);
}

}  // namespace orvane::bridge
