#include "platform/sim/sim_backend.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/input_watch.h"
#include "platform/keyboard.h"
#include "platform/png_writer.h"
#include "platform/process.h"
#include "platform/script_keys.h"
#include "platform/textscreen.h"

namespace sim {

namespace {

constexpr pc::Nanoseconds NEVER = std::numeric_limits<pc::Nanoseconds>::max();
constexpr std::uint64_t NS_PER_SECOND = 1000 * pc::NS_PER_MS;

bool text_screen_shows(const std::string& text) {
    return pc::video_mode() == pc::VideoMode::TEXT &&
           pc::text_screen_utf8().find(text) != std::string::npos;
}

} // namespace

SimBackend::SimBackend(pc::Script script, std::uint64_t max_seconds, std::ostream* speaker_out)
    : script_(std::move(script)), next_(script_),
      limit_ns_(max_seconds > NEVER / NS_PER_SECOND ? NEVER : max_seconds * NS_PER_SECOND),
      speaker_out_(speaker_out) {}

void SimBackend::start() {
    update_shift_state();
    starting_ = true;
    run_due_commands();
    starting_ = false;
}

bool SimBackend::has_adapter(pc::Adapter adapter) {
    return adapter == pc::Adapter::EGA ? has_ega_ : has_cga_;
}

void SimBackend::wait_until(pc::Nanoseconds deadline) {
    poll_input();
    // Time leaps to the next moment the script or the limit has within the wait; an `at` that
    // waits on looks has none, as no look comes during a wait.
    for (pc::Nanoseconds now = pc::now_ns(); now < deadline; now = pc::now_ns()) {
        pc::advance_clock_to(attention_ns_ > now ? std::min(deadline, attention_ns_) : deadline);
        poll_input();
    }
}

// The PC skips the polls before quiet_until_ns; those of a wait and of an until-text come here.
bool SimBackend::needs_attention() const {
    return pc::now_ns() >= attention_ns_ ||
           (watching_text_ && pc::video_generation() != text_seen_generation_);
}

void SimBackend::poll_input() {
    if (!needs_attention())
        return;
    if (pc::now_ns() >= limit_ns_) {
        std::fprintf(stderr, "kelvox-sim: %llu seconds of virtual time have passed\n",
                     static_cast<unsigned long long>(limit_ns_ / NS_PER_SECOND));
        throw pc::ProgramExit{pc::EXIT_TIME_LIMIT};
    }
    run_due_commands();
    // The close, like any input, takes effect at a look, as a replay in the window gives it.
    if (pc::input_at_look())
        throw_if_closed();
}

void SimBackend::speaker_event(const pc::SpeakerEvent& event) {
    if (!speaker_out_)
        return;
    char line[64];
    unsigned long long at_us = event.at_ns / pc::NS_PER_US;
    if (event.on)
        std::snprintf(line, sizeof line, "%llu %.1f\n", at_us,
                      pc::pit_frequency_hz(event.pit_divisor));
    else
        std::snprintf(line, sizeof line, "%llu off\n", at_us);
    *speaker_out_ << line;
}

void SimBackend::watch_count(std::function<GameCount()> count) {
    count_ = std::move(count);
}

SimBackend::GameCount SimBackend::count() const {
    return count_ ? count_() : GameCount{};
}

void SimBackend::count_changed() {
    run_due_commands();
}

void SimBackend::run_due_commands() {
    while (!closed_ && !next_.at_end() && pc::now_ns() >= due_ns_) {
        if (!run_command(next_.line()))
            break;
        next_.advance();
        typed_ = 0;
        until_armed_ = false;
    }
    // An `at` met in time waits on the program's looks, each of which must see it.
    const bool waits_on_looks = !closed_ && !next_.at_end() && pc::now_ns() >= due_ns_ &&
                                next_.line().command == pc::Command::AT;
    attention_ns_ = closed_ || waits_on_looks ? 0 : std::min(next_script_time(), limit_ns_);
    watching_text_ = !closed_ && !next_.at_end() && until_armed_ &&
                     next_.line().command == pc::Command::UNTIL_TEXT;
    // A change of the screen is no time: the PC must ask while an until-text watches for one.
    quiet_until_ns_ = watching_text_ ? 0 : attention_ns_;
}

bool SimBackend::run_command(const pc::ScriptLine& line) {
    pc::Nanoseconds now = pc::now_ns();
    switch (line.command) {
    case pc::Command::WAIT:
        due_ns_ = now + line.ms * pc::NS_PER_MS;
        return true;
    case pc::Command::KEY:
        press_named(line.text);
        return true;
    case pc::Command::TYPE:
        press(*pc::keystroke_for_char(line.text[typed_++]));
        due_ns_ = now + TYPE_KEY_GAP_NS;
        return typed_ == line.text.size();
    case pc::Command::DOWN:
        set_held(line, true);
        return true;
    case pc::Command::UP:
        set_held(line, false);
        return true;
    case pc::Command::NUMLOCK:
        num_lock_ = line.on;
        update_shift_state();
        return true;
    case pc::Command::STICK:
    case pc::Command::BUTTON:
        stick_ = pc::joystick_after(stick_, line);
        pc::set_joystick(stick_);
        return true;
    case pc::Command::UNTIL_TEXT:
        // The screen is read again only when it has changed since the last look.
        if (!until_armed_ || pc::video_generation() != text_seen_generation_) {
            text_seen_generation_ = pc::video_generation();
            text_seen_ = text_screen_shows(line.text);
        }
        return run_until(line, text_seen_);
    case pc::Command::UNTIL_TICK:
        return run_until(line, count().ticks >= line.number);
    case pc::Command::UNTIL_GAME:
        return run_until(line, count().games >= line.number);
    case pc::Command::AT:
        return run_at(line);
    case pc::Command::KEYCODE:
        press({line.ascii, line.scan});
        return true;
    case pc::Command::SHIFT_STATE:
        num_lock_ = (line.number & pc::SHIFT_NUM_LOCK) != 0;
        held_bits_ = static_cast<std::uint8_t>(line.number & ~pc::SHIFT_NUM_LOCK);
        update_shift_state();
        return true;
    case pc::Command::SCREEN: {
        refuse_planted_link(line);
        std::ofstream out(line.text, std::ios::binary);
        out << pc::text_screen_utf8();
        if (!out)
            fail(line, "cannot write " + line.text);
        return true;
    }
    case pc::Command::SHOT: {
        refuse_planted_link(line);
        pc::Frame frame;
        pc::capture_frame(frame);
        if (!pc::write_png(line.text, frame))
            fail(line, "cannot write " + line.text);
        return true;
    }
    case pc::Command::ADAPTERS:
        if (!starting_)
            fail(line, "adapters must come before anything lets time pass");
        has_ega_ = line.ega;
        has_cga_ = line.cga;
        return true;
    case pc::Command::CLOSE:
        closed_ = true;
        pc::note_input({.kind = pc::InputEvent::Kind::CLOSE});
        return true;
    }
    return true;
}

bool SimBackend::run_until(const pc::ScriptLine& line, bool met) {
    pc::Nanoseconds now = pc::now_ns();
    if (!until_armed_) {
        until_armed_ = true;
        until_deadline_ns_ = now + line.ms * pc::NS_PER_MS;
    }
    if (met)
        return true;
    if (now >= until_deadline_ns_) {
        const std::string within = " within " + std::to_string(line.ms) + " ms";
        if (line.command == pc::Command::UNTIL_TEXT)
            fail(line, "until-text \"" + line.text + "\": not shown" + within);
        const char* name = line.command == pc::Command::UNTIL_TICK ? "until-tick " : "until-game ";
        fail(line, name + std::to_string(line.number) + ": not reached" + within);
    }
    return false;
}

// A run that has passed an `at` has left the recording it replays.
bool SimBackend::run_at(const pc::ScriptLine& line) {
    switch (pc::at_state(line, pc::now_ns(), pc::input_looks())) {
    case pc::AtState::PASSED:
        fail(line, pc::at_passed(line, pc::now_ns(), pc::input_looks()));
    case pc::AtState::BEFORE:
        due_ns_ = std::max(due_ns_, line.at_ns);
        return false;
    case pc::AtState::MET:
        break;
    }
    return true;
}

void SimBackend::press(const pc::Keystroke& key) {
    pc::keyboard_push(key);
}

void SimBackend::press_named(const std::string& name) {
    // Held Ctrl and Alt stay in the shift-state byte alone: a script's keys type as named. A held
    // Shift changes Tab and the function keys, as on the PC, but not the keypad's digits.
    const pc::Modifiers mods{.shift = (held_bits_ & (pc::SHIFT_LEFT | pc::SHIFT_RIGHT)) != 0,
                             .num_lock = num_lock_};
    if (const std::optional<pc::ScriptKey> key = pc::key_by_name(name))
        if (const std::optional<pc::Keystroke> stroke = pc::keystroke_of(*key, mods))
            press(*stroke);
}

void SimBackend::set_held(const pc::ScriptLine& line, bool down) {
    pc::HeldKey held = pc::held_key_by_name(line.text);
    if (held == pc::HeldKey::NONE) {
        // An ordinary key gives its keystroke as it goes down; letting it go gives nothing.
        if (down)
            press_named(line.text);
        return;
    }
    if (down)
        held_bits_ = static_cast<std::uint8_t>(held_bits_ | pc::shift_bit(held));
    else
        held_bits_ = static_cast<std::uint8_t>(held_bits_ & ~pc::shift_bit(held));
    update_shift_state();
}

void SimBackend::update_shift_state() {
    pc::keyboard_set_shift_state(
        static_cast<std::uint8_t>(held_bits_ | (num_lock_ ? pc::SHIFT_NUM_LOCK : 0)));
}

pc::Nanoseconds SimBackend::next_script_time() const {
    if (closed_ || next_.at_end())
        return NEVER;
    if (due_ns_ > pc::now_ns())
        return due_ns_;
    return until_armed_ ? until_deadline_ns_ : NEVER;
}

// A recording's capture lands on its own name: a link planted there would carry it elsewhere.
void SimBackend::refuse_planted_link(const pc::ScriptLine& line) const {
    std::error_code error;
    if (script_.recording() && std::filesystem::is_symlink(line.text, error))
        fail(line, line.text + " is a symbolic link: a recording writes only files of its own");
}

void SimBackend::fail(const pc::ScriptLine& line, const std::string& message) const {
    std::fprintf(stderr, "kelvox-sim: %s\n", pc::ScriptError(line.line, message).what());
    throw pc::ProgramExit{pc::EXIT_SCRIPT_FAILED};
}

void SimBackend::throw_if_closed() const {
    if (closed_)
        throw pc::ProgramExit{pc::EXIT_DONE};
}

} // namespace sim
