/*
 * Feeds a recording's lines to the keyboard and the game port as the emulated clock and the count
 * of input looks reach them. The constructor checks the whole script first; after that each
 * drain_into_pc() goes on from where next_ stopped, and stick_ gathers joystick changes until they
 * are handed over. A close line or a missed moment leaves by throwing ProgramExit.
 */
#include "platform/recording_replay.h"

#include <cstdio>
#include <utility>

#include "platform/input_watch.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace pc {

// next_ points at the member lines_, so lines_ must be declared, and so built, before it.
RecordingReplay::RecordingReplay(Script lines, int left_status)
    : lines_(std::move(lines)), left_status_(left_status), next_(lines_) {
    // A second cursor walks the check, which leaves next_ at the first line.
    for (ScriptCursor check(lines_); !check.at_end(); check.advance()) {
        const ScriptLine& line = check.line();
        switch (line.command) {
        case Command::AT:
        case Command::KEYCODE:
        case Command::SHIFT_STATE:
        case Command::STICK:
        case Command::BUTTON:
        case Command::SHOT:
        case Command::CLOSE:
            break;
        default:
            throw ScriptError(line.line, "a recording holds only at, keycode, shift-state, "
                                         "stick, button, shot and close");
        }
    }
}

// The stick and button lines of one moment reach the game port as one change, as recorded.
void RecordingReplay::drain_into_pc() {
    deliver_due_lines();
    if (stick_ != joystick()) {
        set_joystick(stick_);
    }
}

void RecordingReplay::deliver_due_lines() {
    for (; !next_.at_end(); next_.advance()) {
        const ScriptLine& line = next_.line();
        // Another command must find the stick as recorded before it, so a gathered change is
        // handed over first.
        if (line.command != Command::STICK && line.command != Command::BUTTON &&
            stick_ != joystick()) {
            set_joystick(stick_);
        }
        switch (line.command) {
        case Command::AT:
            switch (at_state(line, now_ns(), input_looks())) {
            case AtState::BEFORE:
                // next_ stays on this line, so the next drain tests the same moment again.
                return;
            case AtState::PASSED:
                std::fprintf(
                    stderr, "kelvox: %s\n",
                    ScriptError(line.line, at_passed(line, now_ns(), input_looks())).what());
                throw ProgramExit{left_status_};
            case AtState::MET:
                break;
            }
            break;
        case Command::KEYCODE:
            keyboard_push({line.ascii, line.scan});
            break;
        case Command::SHIFT_STATE:
            keyboard_set_shift_state(static_cast<std::uint8_t>(line.number));
            break;
        case Command::STICK:
        case Command::BUTTON:
            stick_ = joystick_after(stick_, line);
            break;
        case Command::CLOSE:
            next_.advance();
            throw ProgramExit{EXIT_DONE};
        default:
            break; // shot
        }
    }
}

} // namespace pc
