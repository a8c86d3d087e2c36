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
// A program that polls without waiting lets the page run this often, so that the tab answers.
constexpr std::int64_t LONGEST_RUN_NS = 50 * std::int64_t(pc::NS_PER_MS);
// The gamepads are read this often: their state is only a snapshot, so reading more is waste.
constexpr std::int64_t GAMEPAD_LOOK_NS = 4 * std::int64_t(pc::NS_PER_MS);

// 0xRRGGBB as the canvas's bytes R, G, B, A in a little-endian word.
constexpr std::uint32_t rgba_word(std::uint32_t rgb) {
    return 0xFF000000u | (rgb & 0x0000FFu) << 16 | (rgb & 0x00FF00u) | (rgb & 0xFF0000u) >> 16;
}

} // namespace

WebBackend::WebBackend()
    : anchor_page_(page::now_ns()), anchor_emulated_(pc::now_ns()), last_yield_(anchor_page_) {}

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
    speaker_.pump();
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

void WebBackend::poll_input() {
    const std::int64_t now = page::now_ns();
    look_around(now);
    if (now - last_yield_ > LONGEST_RUN_NS) {
        page::sleep_ns(0);
        last_yield_ = page::now_ns();
    }
}

void WebBackend::wait_until(pc::Nanoseconds deadline) {
    std::int64_t now = page::now_ns();
    if (now - page_time_of(deadline) > REANCHOR_BEHIND_NS) {
        anchor_page_ = now;
        anchor_emulated_ = deadline;
    }
    const std::int64_t target = page_time_of(deadline);
    for (;;) {
        // Emulated time runs along with the wait, so that a picture taken meanwhile (a blinking
        // cursor) shows its moment.
        const std::int64_t passed = std::max<std::int64_t>(0, now - anchor_page_);
        pc::advance_clock_to(std::min(deadline, anchor_emulated_ + pc::Nanoseconds(passed)));
        look_around(now);
        if (now >= target) {
            break;
        }
        std::int64_t wake_at = target;
        if (pc::video_mode() == pc::VideoMode::TEXT && pc::cursor_visible()) {
            wake_at = std::min(wake_at, next_cursor_look_);
        }
        if (speaker_.sounding()) {
            wake_at = std::min(wake_at, now + SpeakerStream::PUMP_INTERVAL_NS);
        }
        page::sleep_ns(std::max<std::int64_t>(0, wake_at - now));
        now = last_yield_ = page::now_ns();
    }
    pc::advance_clock_to(deadline);
}

void WebBackend::speaker_event(const pc::SpeakerEvent& event) {
    speaker_.change(page_time_of(event.at_ns), page::now_ns(), event.on,
                    event.on ? pc::pit_frequency_hz(event.pit_divisor) : 0.0);
}

} // namespace web
