// The emulated clock: time moves only when a wait or an operation's cost says so.
#include "platform/clock.h"

#include "platform/backend.h"
#include "platform/input_watch.h"

namespace pc {

Nanoseconds clock_now_ns = 0;

namespace {
// The run-time library's delay and sleep take 16-bit unsigned arguments.
constexpr unsigned WAIT_ARGUMENT_MASK = 0xFFFF;
constexpr Nanoseconds NS_PER_S = 1000 * NS_PER_MS;

// wait_until_ns, made part of delay too: an idle round's waits are mostly the clock's leap.
[[gnu::always_inline]] inline void wait_then_look(Nanoseconds deadline) {
    Backend& host = backend();
    if (deadline >= host.quiet_until_ns()) [[unlikely]] {
        host.wait_until(deadline);
    }
    advance_clock_to(deadline);
    look_at_input();
}
} // namespace

void wait_until_ns(Nanoseconds deadline) {
    wait_then_look(deadline);
}

void advance_clock_to(Nanoseconds t) {
    if (t > clock_now_ns) {
        clock_now_ns = t;
    }
}

void reset_clock() {
    clock_now_ns = 0;
}

} // namespace pc

void delay(unsigned ms) {
    pc::wait_then_look(pc::now_ns() + (ms & pc::WAIT_ARGUMENT_MASK) * pc::NS_PER_MS);
}

namespace dos {
void sleep(unsigned seconds) {
    pc::wait_then_look(pc::now_ns() + (seconds & pc::WAIT_ARGUMENT_MASK) * pc::NS_PER_S);
}
} // namespace dos
