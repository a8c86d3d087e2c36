// The emulated clock paced against a host's clock, for the backends of real time (the window,
// the page): the rules and their constants once. Each backend gives its host's clock here and
// keeps its own sleep, which also wakes for its picture, sound and input.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace pc {

// A host this far behind the emulated clock (a suspended laptop, a hidden tab, a stopped
// debugger) starts afresh from now instead of rushing through the missed time.
constexpr std::int64_t REANCHOR_BEHIND_NS = 100 * std::int64_t(NS_PER_MS);
// How far a program on a quiet text screen may run ahead of the host's clock: the menu, polling
// every few milliseconds, then wakes some twenty times a second instead of at every poll. Input
// that ends such a wait takes the emulated clock as it stands (the time run ahead is not made up
// for); the title and the game, in the graphics mode, keep to the host's clock.
constexpr std::int64_t RUN_AHEAD_NS = 50 * std::int64_t(NS_PER_MS);
// How often the screen is looked at while the text cursor shows: well within its blink, which
// runs on the emulated clock without marking the screen changed.
constexpr std::int64_t CURSOR_LOOK_NS = 50 * std::int64_t(NS_PER_MS);

// The host's monotonic time in nanoseconds.
using HostClock = std::int64_t (*)();

// Emulated time and host time run at one rate from an anchor pair: emulated time E happened at
// host time H. The anchor moves when the host falls behind, when input ends a run-ahead, and
// for a host that stops the emulated clock and lets it go on where it stood.
class RealTime {
  public:
    // Anchored at the emulated time and the host time of now.
    explicit RealTime(HostClock clock) : clock_(clock), anchor_host_(clock()), anchor_(now_ns()) {}

    std::int64_t host_now() const { return clock_(); }
    // The host time at which emulated time comes.
    std::int64_t host_time_of(Nanoseconds emulated) const {
        return anchor_host_ + (std::int64_t(emulated) - std::int64_t(anchor_));
    }
    // The emulated time at host time host; never before the anchor's.
    Nanoseconds emulated_at(std::int64_t host) const;

    // Emulated time emulated happens at host time host from now on.
    void anchor(std::int64_t host, Nanoseconds emulated) {
        anchor_host_ = host;
        anchor_ = emulated;
    }
    // Anchors at host when it is more than REANCHOR_BEHIND_NS behind emulated.
    void catch_up(std::int64_t host, Nanoseconds emulated);
    // Whether emulated time until is at most RUN_AHEAD_NS ahead of the host's time host.
    bool within_run_ahead(Nanoseconds until, std::int64_t host) const {
        return until <= emulated_at(host) + Nanoseconds(RUN_AHEAD_NS);
    }
    // The host stops the emulated PC (a window left, a tab hidden): while held, the backend's
    // waits and looks let no emulated time pass and deliver no input.
    void hold() { held_ = true; }
    bool held() const { return held_; }
    // The emulated clock goes on from where it stood, at host time host.
    void resume(std::int64_t host) {
        held_ = false;
        anchor(host, now_ns());
    }
    // During a wait for deadline, the emulated clock moves on with the host's to host time host
    // (so that a picture taken meanwhile, a blinking cursor, shows its moment).
    void run_along(std::int64_t host, Nanoseconds deadline) const;

  private:
    HostClock clock_;
    std::int64_t anchor_host_;
    Nanoseconds anchor_;
    bool held_ = false;
};

// The text screen with its cursor showing: it is looked at every CURSOR_LOOK_NS.
bool cursor_shows();
// A text screen the host has shown as it stands (shown_generation, see video_generation), its
// speaker silent by the host's account: the program may run ahead on it.
bool quiet_text_screen(std::uint64_t shown_generation, bool sounding);

} // namespace pc
