// The BIOS keyboard service: a buffer of keystrokes and the shift-state byte.
#pragma once

#include <cstdint>

namespace pc {

// Keystrokes the BIOS buffer holds; a keystroke beyond them is dropped, as on the PC.
constexpr int KEYBOARD_BUFFER_SLOTS = 15;

// The commands of bioskey.
constexpr int BIOSKEY_READ = 0;
constexpr int BIOSKEY_PEEK = 1;
constexpr int BIOSKEY_SHIFT_STATE = 2;

// Bits of the BIOS shift-state byte (bioskey(BIOSKEY_SHIFT_STATE)).
constexpr std::uint8_t SHIFT_RIGHT = 0x01;
constexpr std::uint8_t SHIFT_LEFT = 0x02;
constexpr std::uint8_t SHIFT_CTRL = 0x04;
constexpr std::uint8_t SHIFT_ALT = 0x08;
constexpr std::uint8_t SHIFT_SCROLL_LOCK = 0x10;
constexpr std::uint8_t SHIFT_NUM_LOCK = 0x20;
constexpr std::uint8_t SHIFT_CAPS_LOCK = 0x40;
constexpr std::uint8_t SHIFT_INSERT = 0x80;

// What a BIOS keystroke cost to look at (kbhit, bioskey); keeps a polling loop moving in time.
constexpr std::uint64_t KEYBOARD_CALL_COST_NS = 1000;

// A keystroke as the BIOS stores it: character code (0 for an extended key) and scan code.
struct Keystroke {
    std::uint8_t ascii;
    std::uint8_t scan;
};

// Backend side: a key went down (or repeated). Returns false when the buffer was full.
bool keyboard_push(Keystroke key);
// Backend side: the whole shift-state byte as the host holds it now.
void keyboard_set_shift_state(std::uint8_t bits);
// The shift-state byte, and the keystrokes waiting, as they stand (for tests and captures).
std::uint8_t keyboard_shift_state();
int keyboard_buffered();

// Back to power-on: buffer empty, no key held.
void reset_keyboard();

} // namespace pc

// Non-zero when a keystroke is waiting; the keystroke is not taken.
int kbhit();
// Waits for a keystroke, no echo: its character code, or 0 and on the next call its scan code.
int getch();
// pc::BIOSKEY_SHIFT_STATE: the shift-state byte (bit 0 Right Shift, 1 Left Shift, 2 Ctrl, 3 Alt,
// 4-7 locks). pc::BIOSKEY_READ and pc::BIOSKEY_PEEK read and peek a keystroke as
// scan << 8 | ascii (peek gives 0 when none waits).
int bioskey(int command);
