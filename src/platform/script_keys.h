// The script's keyboard: key names and typed characters as keys of the US PC keyboard, whose
// keystrokes the platform's keystroke translator gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_translation.h"
#include "platform/keyboard.h"

namespace pc {

// A key the script names: its place on the PC keyboard and, for a typing key, the character the
// name stands for (what the host's text would bring).
struct ScriptKey {
    PcKey key;
    char typed = 0; // 0: the key types no text of its own
};

// A held key of down/up: the four that live in the shift-state byte, or any other key.
enum class HeldKey { NONE, LEFT_SHIFT, RIGHT_SHIFT, CTRL, ALT };

// The key of a name ("Enter", "F1", "KP7", "Up", or one printable character); nothing for a name
// that is no key.
std::optional<ScriptKey> key_by_name(const std::string& name);
// The keystroke the key gives with these modifiers; nothing when the BIOS stores none (the
// keypad's 5 without digits, for one).
std::optional<Keystroke> keystroke_of(const ScriptKey& key, const Modifiers& mods);
// Whether name is a key or one of the held shift keys.
bool is_key_name(const std::string& name);
// The shift key of a name (LShift, RShift, Ctrl, Alt), or NONE.
HeldKey held_key_by_name(const std::string& name);
// Its bit in the shift-state byte.
std::uint8_t shift_bit(HeldKey key);
// The keystroke that typing ch gives (with Shift for capitals and the upper symbols).
std::optional<Keystroke> keystroke_for_char(char ch);

} // namespace pc
