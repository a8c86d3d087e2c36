// How the window's thread sleeps between its looks at the host's events.
#pragma once

#include <chrono>

namespace sdl {

struct WindowSleep {
    // In the host's event wait, woken by the host's events and by the program's pictures; else
    // on the picture mailbox alone, looking at the events when the time is up.
    bool in_event_wait;
    // The longest sleep: the signals SDL and the window pass on (SIGTERM, SIGHUP) wake nothing
    // and wait for the next look.
    std::chrono::milliseconds longest;
};

// With a joystick plugged in, SDL's event wait polls every millisecond to update it: the window
// then looks every few milliseconds instead. Without a wake of its own (no event type left to
// register), the event wait would miss the pictures and is not used.
WindowSleep window_sleep(bool joysticks_plugged_in, bool wake_registered);

} // namespace sdl
