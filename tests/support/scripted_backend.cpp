/*
 * Plays a test's timed actions on the emulated clock. at queues them, and wait_until and
 * poll_input run those that are due, after calling the test's own hook if one is set.
 */
#include "support/scripted_backend.h"

#include <algorithm>

#include "platform/power_on.h"

namespace test {

void ScriptedBackend::at(pc::Nanoseconds at_ns, std::function<void()> fn) {
    // Kept in time order; actions at the same time run in the order they were given.
    const auto later =
        std::upper_bound(script_.begin(), script_.end(), at_ns,
                         [](pc::Nanoseconds t, const Action& a) { return t < a.at_ns; });
    script_.insert(later, Action{at_ns, std::move(fn)});
}

void ScriptedBackend::run_due(pc::Nanoseconds until_ns) {
    while (!script_.empty() && script_.front().at_ns <= until_ns) {
        // Taken off the queue before it runs, because fn may itself call at and move the queue's
        // elements.
        Action action = std::move(script_.front());
        script_.erase(script_.begin());
        pc::advance_clock_to(action.at_ns);
        action.fn();
    }
}

void ScriptedBackend::wait_until(pc::Nanoseconds deadline) {
    ++waits;
    // A wait past the limit throws before the hook or any action runs.
    if (deadline > time_limit_ns) {
        throw pc::ProgramExit{-1};
    }
    if (on_wait) {
        on_wait(deadline);
    }
    run_due(deadline);
    pc::advance_clock_to(deadline);
}

void ScriptedBackend::poll_input() {
    ++polls;
    if (on_poll) {
        on_poll();
    }
    run_due(pc::now_ns());
}

void reset_emulated_pc(pc::Backend* backend) {
    pc::install_backend(backend);
    pc::power_on();
}

} // namespace test
