// Readings of the system's monotonic clock and the whole milliseconds between two of them.
#pragma once

#include <compare>
#include <cstdint>

namespace orvane::bridge {

struct MonotonicInstant {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;  // 0 to 999,999,999

    friend auto operator<=>(const MonotonicInstant&, const MonotonicInstant&) = default;
};

// CLOCK_MONOTONIC, never the wall clock.
MonotonicInstant monotonic_now();

// Whole milliseconds from `earlier` to `later`, the fraction dropped; zero when `earlier` is the
// later of the two.
std::uint64_t elapsed_whole_ms(const MonotonicInstant& earlier, const MonotonicInstant& later);

}  // namespace orvane::bridge
