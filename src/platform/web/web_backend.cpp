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

// A page this far behind the emulated clock (a hidden tab, a stopped debugger) starts afresh
// from now instead of rushing through the missed time.
constexpr std::int64_t REANCHOR_BEHIND_NS = 100 * std::int64_t(pc::NS_PER_MS);
// How often the screen is looked at while the text cursor shows: well within its blink.
constexpr std::int64_t CURSOR_LOOK_NS = 50 * std::int64_t(pc::NS_PER_MS);
// How far a program that shows and sounds nothing new may run ahead of the page's clock.
constexpr pc::Nanoseconds RUN_AHEAD_NS = 50 * pc::NS_PER_MS;
// The gamepads are read this often: their state is only a snapshot, so reading more is waste.
constexpr std::int64_t GAMEPAD_LOOK_NS = 4 * std::int64_t(pc::NS_PER_MS);

// Samples are made at most this often, well within the speaker's lead.
constexpr std::int64_t SPEAKER_PUMP_STEP_NS = 2 * std::int64_t(pc::NS_PER_MS);

// 0xRRGGBB as the canvas's bytes R, G, B, A in a little-endian word.
constexpr std::uint32_t rgba_word(std::uint32_t rgb) {
    return 0xFF000000u | (rgb & 0x0000FFu) << 16 | (rgb & 0x00FF00u) | (rgb & 0xFF0000u) >> 16;
}

} // namespace

WebBackend::WebBackend()
    : anchor_page_(page::now_ns()), anchor_emulated_(pc::now_ns()), seen_page_(anchor_page_) {}

std::int64_t WebBackend::read_page_clock() {
    seen_page_ = page::now_ns();
    return seen_page_;
}

pc::Nanoseconds WebBackend::emulated_seen() const {
    return anchor_emulated_ + pc::Nanoseconds(std::max<std::int64_t>(0, seen_page_ - anchor_page_));
}

bool WebBackend::has_adapter(pc::Adapter) {
    return true;
}

std::int64_t WebBackend::page_time_of(pc::Nanoseconds emulated) const {
    return anchor_page_ + (std::int64_t(emulated) - std::int64_t(anchor_emulated_));
}

// What the page has for the program and wants from it: gamepad, picture and sound.
void WebBackend::look_around(std::int64_t now) {
    if (now >= next_gamepad_look_) {
        next_gamepad_look_ = now + GAMEPAD_LOOK_NS;
        pc::JoystickState stick;
        const bool connected = page::read_gamepad(stick);
        if (connected || gamepad_connected_) {
            pc::set_joystick(stick);
        }
        gamepad_connected_ = connected;
    }
    const std::uint64_t generation = pc::video_generation();
    const bool cursor_shows = pc::video_mode() == pc::VideoMode::TEXT && pc::cursor_visible();
    if (generation != seen_generation_ || (cursor_shows && now >= next_cursor_look_)) {
        seen_generation_ = generation;
        next_cursor_look_ = now + CURSOR_LOOK_NS;
        page::picture_changed();
    }
    if (now >= next_speaker_pump_) {
        next_speaker_pump_ = now + SPEAKER_PUMP_STEP_NS;
        speaker_.pump();
    }
}

const pc::Frame* WebBackend::take_picture() {
    const std::uint64_t generation = pc::video_generation();
    pc::capture_frame(captured_);
    // Only a cursor look can bring a screen that is the same; a marked change skips the compare.
    if (generation == taken_generation_ && captured_.width == picture_.width &&
        captured_.height == picture_.height &&
        std::equal(captured_.pixels.begin(), captured_.pixels.end(), picture_.pixels.begin(),
                   [](std::uint32_t rgb, std::uint32_t rgba) { return rgba_word(rgb) == rgba; })) {
        return nullptr;
    }
    taken_generation_ = generation;
    picture_.width = captured_.width;
    picture_.height = captured_.height;
    picture_.pixels.resize(captured_.pixels.size());
    std::transform(captured_.pixels.begin(), captured_.pixels.end(), picture_.pixels.begin(),
                   rgba_word);
    return &picture_;
}

// On the text screen (menus and pages that wait for a key) the program may run ahead of the
// page's clock by RUN_AHEAD_NS while it shows and sounds nothing new: the menu, polling keys and
// buttons in rounds of a few milliseconds, then wakes some twenty times a second instead of at
// every round, and between two readings of the page's clock its rounds do not ask the browser
// for the time. Whatever it shows waits for the page's clock to reach it, and input that ends a
// sleep early takes the emulated clock as it stands (the time run ahead is not made up for). The
// title and the game, in the graphics mode, keep to the page's clock.
bool WebBackend::may_run_ahead(pc::Nanoseconds until) const {
    return pc::video_mode() == pc::VideoMode::TEXT && until <= emulated_seen() + RUN_AHEAD_NS &&
           pc::video_generation() == seen_generation_ && !speaker_.sounding();
}

// Back to the page's clock: sleeps until the page reaches the emulated time, or on the text screen
// until input comes.
std::int64_t WebBackend::meet_page() {
    std::int64_t now = read_page_clock();
    const std::int64_t target = page_time_of(pc::now_ns());
    while (now < target) {
        const bool input = page::sleep_ns(target - now);
        now = read_page_clock();
        if (input && pc::video_mode() == pc::VideoMode::TEXT) {
            anchor_page_ = now;
            anchor_emulated_ = pc::now_ns();
            break;
        }
    }
    if (now - page_time_of(pc::now_ns()) > REANCHOR_BEHIND_NS) {
        anchor_page_ = now;
        anchor_emulated_ = pc::now_ns();
    }
    look_around(now);
    return now;
}

// A poll costs the emulated PC a few microseconds (a key look, a game port read) and the page
// far less: polls let the page run only once the program is RUN_AHEAD_NS ahead of it, or on the
// text screen where something new shows.
void WebBackend::poll_input() {
    const pc::Nanoseconds now = pc::now_ns();
    if (may_run_ahead(now)) {
        return;
    }
    if (pc::video_mode() == pc::VideoMode::GRAPHICS && now <= emulated_seen() + RUN_AHEAD_NS) {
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
        const std::int64_t target = page_time_of(deadline);
        while (now < target && !may_run_ahead(deadline)) {
            page::sleep_ns(wake_time(now, target) - now);
            now = read_page_clock();
            // Emulated time runs along with the wait, so that a picture taken meanwhile (a
            // blinking cursor) shows its moment.
            const std::int64_t passed = std::max<std::int64_t>(0, now - anchor_page_);
            pc::advance_clock_to(std::min(deadline, anchor_emulated_ + pc::Nanoseconds(passed)));
            look_around(now);
        }
    }
    pc::advance_clock_to(deadline);
}

// When a sleep from now towards target ends: earlier for the cursor's blink and the sound.
std::int64_t WebBackend::wake_time(std::int64_t now, std::int64_t target) const {
    std::int64_t wake_at = target;
    if (pc::video_mode() == pc::VideoMode::TEXT && pc::cursor_visible()) {
        wake_at = std::min(wake_at, next_cursor_look_);
    }
    if (speaker_.sounding()) {
        wake_at = std::min(wake_at, now + SpeakerStream::PUMP_INTERVAL_NS);
    }
    return std::max(now, wake_at);
}

void WebBackend::speaker_event(const pc::SpeakerEvent& event) {
    speaker_.change(page_time_of(event.at_ns), page::now_ns(), event.on,
                    event.on ? pc::pit_frequency_hz(event.pit_divisor) : 0.0);
}

} // namespace web
