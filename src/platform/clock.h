// The emulated PC's clock: time passes only through waits and the fixed cost of I/O operations.
#pragma once

#include <cstdint>

namespace pc {

using Nanoseconds = std::uint64_t;

constexpr Nanoseconds NS_PER_US = 1000;
constexpr Nanoseconds NS_PER_MS = 1000 * NS_PER_US;

// The clock itself, for the two readers below: inline, as polls read it many times a round.
extern Nanoseconds clock_now_ns;

// Emulated time since power-on; only ever grows.
inline Nanoseconds now_ns() {
    return clock_now_ns;
}

// Charges the cost of an operation: time moves on at once, the host is not waited for.
inline void charge_ns(Nanoseconds cost) {
    clock_now_ns += cost;
}

// Blocks until emulated time reaches deadline (the backend runs host time meanwhile), then looks
// at input once (input_watch.h); a deadline in the past only looks. May throw ProgramExit.
void wait_until_ns(Nanoseconds deadline);

// Backend side: moves emulated time forward to t; an earlier t changes nothing.
void advance_clock_to(Nanoseconds t);

// Back to power-on time zero; for a fresh run in the same process.
void reset_clock();

} // namespace pc

// Busy wait of ms milliseconds (0..65535); 0 returns at once after one backend poll.
void delay(unsigned ms);

namespace dos {
// Wait of seconds whole seconds.
void sleep(unsigned seconds);
} // namespace dos
