/*
 * Turns host time into emulated time from the anchor pair, moves the emulated clock along with it,
 * and reads the text screen's state for a backend's pacing.
 */
#include "platform/real_time.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"

namespace pc {

Nanoseconds RealTime::emulated_at(std::int64_t host) const {
    // Anchored at host 100 and emulated 500, host 130 gives 530; host 90 gives 500.
    return anchor_ + Nanoseconds(std::max<std::int64_t>(0, host - anchor_host_));
}

void RealTime::catch_up(std::int64_t host, Nanoseconds emulated) {
    if (host - host_time_of(emulated) > REANCHOR_BEHIND_NS) {
        anchor(host, emulated);
    }
}

void RealTime::run_along(std::int64_t host, Nanoseconds deadline) const {
    advance_clock_to(std::min(deadline, emulated_at(host)));
}

bool cursor_shows() {
    return video_mode() == VideoMode::TEXT && cursor_visible();
}

bool quiet_text_screen(std::uint64_t shown_generation, bool sounding) {
    return video_mode() == VideoMode::TEXT && video_generation() == shown_generation && !sounding;
}

} // namespace pc
