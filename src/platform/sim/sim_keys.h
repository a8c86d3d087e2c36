// The simulator's keyboard: key names and typed characters as the BIOS keystrokes of a US PC
// keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/keyboard.h"

namespace sim {

// A key held with down/up: the four that live in the shift-state byte, or any other key.
enum class HeldKey { NONE, LEFT_SHIFT, RIGHT_SHIFT, CTRL, ALT };

// The keystroke of a key name ("Enter", "F1", "KP7", or one printable character); the keypad
// types digits when keypad_digits (NumLock, inverted while a Shift is held). Nothing for a name
// that is no key, nor for the keypad's 5 when it types no digit: the BIOS stores none for it.
std::optional<pc::Keystroke> key_by_name(const std::string& name, bool keypad_digits);
// Whether name is a key or one of the held shift keys.
bool is_key_name(const std::string& name);
// The shift key of a name (LShift, RShift, Ctrl, Alt), or NONE.
HeldKey held_key_by_name(const std::string& name);
// Its bit in the shift-state byte.
std::uint8_t shift_bit(HeldKey key);
// The keystroke that typing ch gives (with Shift for capitals and the upper symbols).
std::optional<pc::Keystroke> keystroke_for_char(char ch);

} // namespace sim
