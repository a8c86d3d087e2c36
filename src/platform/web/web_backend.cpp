#include "platform/web/web_backend.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/gameport.h"
#include "platform/graphics.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"
#include "platform/web/page.h"

namespace web {
namespace {

// The gamepads are read this often: their state is only a snapshot, so reading more is waste.
constexpr std::int64_t GAMEPAD_LOOK_NS = 4 * std::int64_t(pc::NS_PER_MS);

// While the page is out of sight it looks this often whether it is seen again; it also wakes the
// program the moment it is.
constexpr std::int64_t AWAY_LOOK_NS = 1000 * std::int64_t(pc::NS_PER_MS);

// In the graphics mode a change is shown once the program sleeps this long or more, or this long
// after the change: a tick drawn in steps a few milliseconds apart makes one picture, not one a
// step, each of which costs the browser a frame.
constexpr std::int64_t PICTURE_GATHER_NS = 8 * std::int64_t(pc::NS_PER_MS);

// Samples are made at most this often, well within the speaker's lead.
constexpr std::int64_t SPEAKER_PUMP_STEP_NS = 2 * std::int64_t(pc::NS_PER_MS);

// 0xRRGGBB as the canvas's bytes R, G, B, A in a little-endian word.
constexpr std::uint32_t rgba_word(std::uint32_t rgb) {
    return 0xFF000000u | (rgb & 0x0000FFu) << 16 | (rgb & 0x00FF00u) | (rgb & 0xFF0000u) >> 16;
}

} // namespace

WebBackend::WebBackend()
    : real_time_(page::now_ns), seen_page_(real_time_.host_time_of(pc::now_ns())),
      scaler_(rgba_word(0x000000)) {}

std::int64_t WebBackend::read_page_clock() {
    seen_page_ = real_time_.host_now();
    return seen_page_;
}

bool WebBackend::has_adapter(pc::Adapter) {
    return true;
}

// What the page has for the program and wants from it: gamepad, picture and sound.
void WebBackend::look_around(std::int64_t now) {
    if (replay_ == nullptr && now >= next_gamepad_look_) {
        next_gamepad_look_ = now + GAMEPAD_LOOK_NS;
        pc::JoystickState stick;
        const bool connected = page::read_gamepad(stick);
        if (connected || gamepad_connected_) {
            pc::set_joystick(stick);
        }
        gamepad_connected_ = connected;
    }
    const std::uint64_t generation = pc::video_generation();
    if (generation != seen_generation_ || (pc::cursor_shows() && now >= next_cursor_look_)) {
        seen_generation_ = generation;
        next_cursor_look_ = now + pc::CURSOR_LOOK_NS;
        if (pc::video_mode() == pc::VideoMode::TEXT) {
            page::picture_changed();
        } else if (picture_since_ < 0) {
            picture_since_ = now;
        }
    }
    if (now >= next_speaker_pump_) {
        next_speaker_pump_ = now + SPEAKER_PUMP_STEP_NS;
        speaker_.pump();
    }
}

const std::vector<pc::RowSpan>& WebBackend::take_picture(int canvas_w, int canvas_h, bool whole) {
    pc::capture_indexed_frame(captured_);
    std::transform(captured_.palette.begin(), captured_.palette.end(), captured_.palette.begin(),
                   rgba_word);
    canvas_.resize(std::size_t(std::max(0, canvas_w)) * std::size_t(std::max(0, canvas_h)));
    if (whole) {
        scaler_.forget();
    }
    return scaler_.draw(captured_, canvas_.data(), canvas_w, canvas_w, canvas_h);
}

// The page's sleep from now, the picture asked for first when it has gathered long enough.
bool WebBackend::sleep_page(std::int64_t now, std::int64_t duration_ns) {
    if (picture_since_ >= 0 &&
        (duration_ns >= PICTURE_GATHER_NS || now - picture_since_ >= PICTURE_GATHER_NS)) {
        picture_since_ = -1;
        page::picture_changed();
    }
    return page::sleep_ns(duration_ns);
}

// On the text screen the program may run pc::RUN_AHEAD_NS ahead of the page's clock while it
// shows and sounds nothing new; between two readings of the page's clock its rounds do not ask
// the browser for the time. Whatever it shows waits for the page's clock to reach it.
bool WebBackend::may_run_ahead(pc::Nanoseconds until) const {
    return pc::quiet_text_screen(seen_generation_, speaker_.sounding()) &&
           real_time_.within_run_ahead(until, seen_page_);
}

// A page out of sight holds the emulated PC: no emulated time passes, no input is looked at and
// the speaker's samples run out; it goes on where it stood. True when it stood still.
bool WebBackend::stand_still_while_away() {
    if (!page::away()) {
        return false;
    }
    real_time_.hold();
    while (page::away()) {
        sleep_page(real_time_.host_now(), AWAY_LOOK_NS);
    }
    real_time_.resume(read_page_clock());
    return true;
}

// Back to the page's clock: sleeps until the page reaches the emulated time, or on the text screen
// until input comes.
std::int64_t WebBackend::meet_page() {
    stand_still_while_away();
    std::int64_t now = read_page_clock();
    std::int64_t target = real_time_.host_time_of(pc::now_ns());
    while (now < target) {
        const bool input = sleep_page(now, target - now);
        if (stand_still_while_away()) {
            target = real_time_.host_time_of(pc::now_ns());
        }
        now = read_page_clock();
        if (input && pc::video_mode() == pc::VideoMode::TEXT) {
            real_time_.anchor(now, pc::now_ns());
            break;
        }
    }
    real_time_.catch_up(now, pc::now_ns());
    look_around(now);
    return now;
}

// A poll costs the emulated PC a few microseconds (a key look, a game port read) and the page
// far less: polls let the page run only once the program is pc::RUN_AHEAD_NS ahead of it, or on
// the text screen where something new shows.
void WebBackend::poll_input() {
    if (replay_ != nullptr) {
        replay_->drain_into_pc();
    }
    const pc::Nanoseconds now = pc::now_ns();
    if (may_run_ahead(now)) {
        return;
    }
    if (pc::video_mode() == pc::VideoMode::GRAPHICS &&
        real_time_.within_run_ahead(now, seen_page_)) {
        if (pc::video_generation() != seen_generation_) {
            look_around(seen_page_);
        }
        return;
    }
    meet_page();
}

void WebBackend::wait_until(pc::Nanoseconds deadline) {
    if (!may_run_ahead(deadline)) {
        std::int64_t now = meet_page();
        std::int64_t target = real_time_.host_time_of(deadline);
        while (now < target && !may_run_ahead(deadline)) {
            // In the graphics mode no sound can change before the wait's end: what sounds until
            // then is handed over at once and wakes the page no more.
            std::int64_t pump_in_ns = SpeakerStream::PUMP_INTERVAL_NS;
            if (pc::video_mode() == pc::VideoMode::GRAPHICS) {
                pump_in_ns = speaker_.hand_over_still(target - now);
            }
            sleep_page(now, wake_time(now, target, pump_in_ns) - now);
            if (stand_still_while_away()) {
                target = real_time_.host_time_of(deadline);
            }
            now = read_page_clock();
            real_time_.run_along(now, deadline);
            look_around(now);
        }
    }
    pc::advance_clock_to(deadline);
}

// When a sleep from now towards target ends: earlier for the cursor's blink and for the sound's
// next pump, pump_in_ns from now (no sooner than a pumping step, so that one is made).
std::int64_t WebBackend::wake_time(std::int64_t now, std::int64_t target,
                                   std::int64_t pump_in_ns) const {
    std::int64_t wake_at = target;
    if (pc::cursor_shows()) {
        wake_at = std::min(wake_at, next_cursor_look_);
    }
    if (speaker_.sounding()) {
        wake_at = std::min(wake_at, now + std::max(pump_in_ns, SPEAKER_PUMP_STEP_NS));
    }
    return std::max(now, wake_at);
}

void WebBackend::speaker_event(const pc::SpeakerEvent& event) {
    speaker_.change(real_time_.host_time_of(event.at_ns), real_time_.host_now(), event.on,
                    event.on ? pc::pit_frequency_hz(event.pit_divisor) : 0.0);
}

} // namespace web
