// The BIOS keyboard buffer and shift state, and the console's key reads on top of them.
#include "platform/keyboard.h"

#include <array>

#include "platform/backend.h"
#include "platform/input_watch.h"

namespace pc {
namespace {

std::array<Keystroke, KEYBOARD_BUFFER_SLOTS> key_buffer{};
int key_first = 0;
int key_count = 0;
std::uint8_t shift_state = 0;
// getch hands out an extended key in two calls; the scan code waits here for the second.
int pending_scan = -1;

// How often a blocked key read looks for a new keystroke.
constexpr Nanoseconds KEY_WAIT_STEP_NS = NS_PER_MS;

constexpr int SCAN_SHIFT = 8;

int key_word(Keystroke key) {
    return key.scan << SCAN_SHIFT | key.ascii;
}

bool key_waiting() {
    charge_ns(KEYBOARD_CALL_COST_NS);
    look_at_input();
    return key_count > 0;
}

Keystroke take_key() {
    const Keystroke key = key_buffer[std::size_t(key_first)];
    key_first = (key_first + 1) % KEYBOARD_BUFFER_SLOTS;
    --key_count;
    return key;
}

// Blocks in emulated time until a keystroke is buffered, then takes it.
Keystroke wait_for_key() {
    while (!key_waiting()) {
        wait_until_ns(now_ns() + KEY_WAIT_STEP_NS);
    }
    return take_key();
}

} // namespace

bool keyboard_push(Keystroke key) {
    note_input({.kind = InputEvent::Kind::KEYSTROKE, .key = key});
    if (key_count == KEYBOARD_BUFFER_SLOTS) {
        return false;
    }
    key_buffer[std::size_t((key_first + key_count) % KEYBOARD_BUFFER_SLOTS)] = key;
    ++key_count;
    return true;
}

void keyboard_set_shift_state(std::uint8_t bits) {
    if (bits != shift_state) {
        note_input({.kind = InputEvent::Kind::SHIFT_STATE, .shift_bits = bits});
    }
    shift_state = bits;
}
std::uint8_t keyboard_shift_state() {
    return shift_state;
}
int keyboard_buffered() {
    return key_count;
}

void reset_keyboard() {
    key_first = 0;
    key_count = 0;
    shift_state = 0;
    pending_scan = -1;
}

} // namespace pc

int kbhit() {
    return pc::pending_scan >= 0 || pc::key_waiting() ? 1 : 0;
}

int getch() {
    if (pc::pending_scan >= 0) {
        const int scan = pc::pending_scan;
        pc::pending_scan = -1;
        return scan;
    }
    const pc::Keystroke key = pc::wait_for_key();
    if (key.ascii == 0) {
        pc::pending_scan = key.scan;
    }
    return key.ascii;
}

int bioskey(int command) {
    switch (command) {
    case pc::BIOSKEY_READ:
        return pc::key_word(pc::wait_for_key());
    case pc::BIOSKEY_PEEK:
        return pc::key_waiting() ? pc::key_word(pc::key_buffer[std::size_t(pc::key_first)]) : 0;
    case pc::BIOSKEY_SHIFT_STATE:
        pc::charge_ns(pc::KEYBOARD_CALL_COST_NS);
        pc::look_at_input();
        return pc::shift_state;
    default:
        return 0;
    }
}
