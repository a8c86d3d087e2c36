/*
 * Turns input events into script lines and appends them to a file, each group under the moment it
 * belongs to. input_received builds the lines, and write_or_hold either passes them to write_event
 * or keeps them in held_ until look_made. A header that was put off is written by whichever comes
 * first, a look or a written event, so it stands ahead of them.
 */
#include "platform/input_recorder.h"

#include <cstdio>

#include "platform/recording_start.h"

namespace pc {
namespace {

// Enough digits for a float to read back as the same float.
constexpr int FLOAT_ROUND_TRIP_DIGITS = 9;

std::string comment(const std::string& text) {
    std::string line = "# ";
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // a space and turn every UTF-8 letter into question marks.
    for (const char ch : text) {
        // A line end would end the comment and start a command.
        line += static_cast<unsigned char>(ch) < ' ' ? '?' : ch;
    }
    return line + "\n";
}

std::string stick_position(float position) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", FLOAT_ROUND_TRIP_DIGITS, double(position));
    return text;
}

const char* button_word(bool down) {
    return down ? "down" : "up";
}

} // namespace

bool InputRecorder::open(const std::string& path, const std::vector<std::string>& header,
                         std::span<const std::string> kept_files) {
    if (!out_.open(path, kept_files)) {
        return false;
    }
    header_ = header;
    write_header();
    return true;
}

bool InputRecorder::open_self_contained(const std::string& path,
                                        const std::vector<std::string>& header,
                                        const std::vector<std::string>& words,
                                        std::span<const std::string> kept_files) {
    if (!out_.open(path, kept_files)) {
        return false;
    }
    header_ = header;
    start_words_ = words;
    // Nothing is appended yet; this flag makes the first look or written event call write_header.
    header_held_ = true;
    return true;
}

// The header and the input state as it stands.
void InputRecorder::write_header() {
    if (header_held_) {
        header_held_ = false;
        const std::vector<std::string> start =
            recording_start_body(start_words_, start_files_here());
        header_.insert(header_.end(), start.begin(), start.end());
    }
    std::string text;
    for (const std::string& line : header_) {
        text += comment(line);
    }
    // Noting the moment here lets events of the same nanosecond and look follow the header without
    // an `at` line.
    written_ns_ = now_ns();
    written_look_ = input_looks();
    out_.append(text + "shift-state " + std::to_string(keyboard_shift_state()) + "\n" +
                joystick_lines(joystick()));
}

// Only what changed since the last joystick lines, as the simulator's stick and button take it.
std::string InputRecorder::joystick_lines(const JoystickState& stick) {
    const JoystickState before = stick_;
    // Updated even if the lines end up in held_, so each event is compared with the one before it.
    // Moving from 0 0 to 0.5 0 gives "stick 0.5 0"; the same state again gives an empty string.
    stick_ = stick;
    if (!stick.connected) {
        return before.connected ? "stick off\n" : "";
    }
    std::string lines;
    if (!before.connected || stick.x != before.x || stick.y != before.y) {
        lines += "stick " + stick_position(stick.x) + " " + stick_position(stick.y) + "\n";
    }
    // A stick that has just come back is compared with a default state, not with the buttons it
    // had before it went.
    const JoystickState old = before.connected ? before : JoystickState{};
    if (stick.button1 != old.button1) {
        lines += std::string("button 1 ") + button_word(stick.button1) + "\n";
    }
    if (stick.button2 != old.button2) {
        lines += std::string("button 2 ") + button_word(stick.button2) + "\n";
    }
    return lines;
}

// Lines of one moment, after an `at` line when the moment differs from the last one written.
void InputRecorder::write_event(const std::string& lines) {
    // A joystick event that changed nothing arrives here empty; leaving now avoids an `at` line
    // with nothing under it.
    if (lines.empty()) {
        return;
    }
    if (header_held_) {
        write_header();
    }
    // Either difference is enough. After a line written at 5000 ns in look 12, an event at 5000 ns
    // in look 13 still gets "at 5000 13".
    if (now_ns() != written_ns_ || input_looks() != written_look_) {
        written_ns_ = now_ns();
        written_look_ = input_looks();
        out_.append("at " + std::to_string(written_ns_) + " " + std::to_string(written_look_) +
                    "\n" + lines);
    } else {
        out_.append(lines);
    }
}

void InputRecorder::write_or_hold(const std::string& lines) {
    // Before the first look nothing has seen input: the state at the start.
    if (!pin_to_looks_ || input_at_look() || input_looks() == 0) {
        write_event(lines);
    } else {
        held_ += lines;
    }
}

void InputRecorder::look_made() {
    // Done even when no input is waiting, so a recording without events still gets its header.
    if (header_held_) {
        write_header();
    }
    if (!held_.empty()) {
        write_event(held_);
        held_.clear();
    }
}

void InputRecorder::input_received(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::KEYSTROKE:
        write_or_hold("keycode " + std::to_string(event.key.ascii) + " " +
                      std::to_string(event.key.scan) + "\n");
        break;
    case InputEvent::Kind::SHIFT_STATE:
        write_or_hold("shift-state " + std::to_string(event.shift_bits) + "\n");
        break;
    case InputEvent::Kind::JOYSTICK:
        write_or_hold(joystick_lines(event.stick));
        break;
    case InputEvent::Kind::CLOSE:
        write_or_hold("close\n");
        break;
    }
}

void InputRecorder::shot(const std::string& file) {
    // Goes past write_or_hold, so a shot is written at its own moment even when events are pinned
    // to looks.
    write_event("shot " + file + "\n");
}

} // namespace pc
