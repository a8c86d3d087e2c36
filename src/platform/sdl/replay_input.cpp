/*
 * Feeds a recording's lines to the emulated PC. The constructor turns away commands a recording
 * cannot hold, so delivery needs no error path for them. Each drain goes on from next_ and stops
 * at an `at` whose moment still lies ahead. Keys and shift states go out at once, while stick and
 * button lines gather in stick_ until another kind of line, or the end of the drain, sends them
 * on.
 */
#include "platform/sdl/replay_input.h"

#include <cstdio>
#include <utility>

#include "platform/input_watch.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/sdl/sdl_backend.h"

namespace sdl {

ReplayInput::ReplayInput(std::vector<sim::ScriptLine> lines) : lines_(std::move(lines)) {
    for (const sim::ScriptLine& line : lines_) {
        switch (line.command) {
        case sim::Command::AT:
        case sim::Command::KEYCODE:
        case sim::Command::SHIFT_STATE:
        case sim::Command::STICK:
        case sim::Command::BUTTON:
        case sim::Command::SHOT:
        case sim::Command::CLOSE:
            break;
        default:
            throw sim::ScriptError(line.line, "a recording holds only at, keycode, shift-state, "
                                              "stick, button, shot and close");
        }
    }
}

// The stick and button lines of one moment reach the game port as one change, as recorded.
void ReplayInput::drain_into_pc() {
    deliver_due_lines();
    // Still differs here when stick or button lines end the recording, with no later line to send
    // them.
    if (stick_ != pc::joystick()) {
        pc::set_joystick(stick_);
    }
}

void ReplayInput::deliver_due_lines() {
    for (; next_ < lines_.size(); ++next_) {
        const sim::ScriptLine& line = lines_[next_];
        // Gathered stick changes go out before any other line is handled, even an `at` still
        // ahead, which keeps the recorded order: stick, button, keycode gives one set_joystick,
        // then the key.
        if (line.command != sim::Command::STICK && line.command != sim::Command::BUTTON &&
            stick_ != pc::joystick()) {
            pc::set_joystick(stick_);
        }
        switch (line.command) {
        case sim::Command::AT:
            switch (sim::at_state(line, pc::now_ns(), pc::input_looks())) {
            case sim::AtState::BEFORE:
                // next_ stays on this `at`, so the next drain tests it again.
                return;
            case sim::AtState::PASSED:
                std::fprintf(stderr, "kelvox: %s\n",
                             sim::ScriptError(line.line,
                                              sim::at_passed(line, pc::now_ns(), pc::input_looks()))
                                 .what());
                throw pc::ProgramExit{REPLAY_LEFT_STATUS};
            case sim::AtState::MET:
                break;
            }
            break;
        case sim::Command::KEYCODE:
            pc::keyboard_push({line.ascii, line.scan});
            break;
        case sim::Command::SHIFT_STATE:
            pc::keyboard_set_shift_state(static_cast<std::uint8_t>(line.number));
            break;
        case sim::Command::STICK:
        case sim::Command::BUTTON:
            stick_ = sim::joystick_after(stick_, line);
            break;
        case sim::Command::CLOSE:
            // The throw skips the loop's own increment; without this one a later drain would meet
            // the same `close` again.
            ++next_;
            throw pc::ProgramExit{CLOSED_WINDOW_STATUS};
        default:
            break; // shot
        }
    }
}

} // namespace sdl
