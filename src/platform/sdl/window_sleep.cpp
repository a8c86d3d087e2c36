#include "platform/sdl/window_sleep.h"

namespace sdl {
namespace {

// The window's looks at the events while SDL would poll them anyway.
constexpr std::chrono::milliseconds EVENT_LOOK_INTERVAL{4};
// Wakes with nothing to do, to pass on a signal: a tenth of a second is soon enough for an end.
constexpr std::chrono::milliseconds LONGEST_EVENT_WAIT{100};

} // namespace

WindowSleep window_sleep(bool joysticks_plugged_in, bool wake_registered) {
    if (joysticks_plugged_in || !wake_registered) {
        return {.in_event_wait = false, .longest = EVENT_LOOK_INTERVAL};
    }
    return {.in_event_wait = true, .longest = LONGEST_EVENT_WAIT};
}

} // namespace sdl
