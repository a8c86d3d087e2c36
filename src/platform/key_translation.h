// Keys of the US PC keyboard and typed text as the BIOS keystrokes they give: the one set of
// rules every backend asks (what Enter, Esc, Backspace and Tab type, the keypad with NumLock and
// Shift, function keys with Shift, Ctrl or Alt). A backend maps its host's input to a PC key
// plus modifiers; no host library is involved here.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace pc {

// A key by its position: the US PC keyboard's scan code (set 1), extended for the grey keys that
// the keyboard sends with an E0 prefix (arrows and editing block, keypad Enter and /, right Ctrl
// and Alt).
struct PcKey {
    std::uint8_t scan;
    bool extended = false;
};

// What is held or locked at the moment of a key-down.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;      // left Alt: makes Alt keystrokes
    bool altgr = false;    // right Alt: left to the host layout, which types with it
    bool num_lock = false; // the emulated NumLock (see NumLock): with it the keypad types digits
};

// The keys behind the shift-state byte, each tracked from its own key.
struct HeldKeys {
    bool left_shift = false;
    bool right_shift = false;
    bool left_ctrl = false;
    bool right_ctrl = false;
    bool left_alt = false;
    bool right_alt = false;
    bool scroll_lock = false;
    bool num_lock = false;
    bool caps_lock = false;
    bool insert = false;
};

// The BIOS shift-state byte that these held keys and locks make.
std::uint8_t shift_state_byte(const HeldKeys& held);
// The modifiers a key-down is translated with while these keys are held: either Shift or Ctrl,
// the left Alt as Alt, the right one as AltGr.
Modifiers modifiers_of(const HeldKeys& held, bool num_lock);

// The emulated keyboard's NumLock: on from power-on, as AT-class BIOSes set it, and toggled by
// each press of the NumLock key (a held key's repeats toggle nothing). The host's own lock plays
// no part, so a desktop that starts with NumLock off still finds the keypad typing digits.
class NumLock {
  public:
    bool on() const { return on_; }
    // A press or release of any key; only the NumLock key's first press toggles.
    void key_down(PcKey key);
    void key_up(PcKey key);

  private:
    bool on_ = true;
    bool key_held_ = false;
};

// Turns key-downs and the host's typed text into keystrokes. A character key makes its keystroke
// from the text that follows it (so each layout types its own letters); every other key, and any
// key with Ctrl or Alt, makes it from the key, and the text the host sends for it is dropped.
class KeyboardTranslator {
  public:
    // The keystroke of a key-down; nothing for a key that makes none or whose text is to come.
    std::optional<Keystroke> key_down(PcKey key, const Modifiers& mods);
    // The keystroke of the host's text after a character key; nothing when the key already made
    // its keystroke or the text is no printable code page 437 character.
    std::optional<Keystroke> text(char32_t code_point);
    // Toggled by Ins, as the BIOS does.
    bool insert_on() const { return insert_on_; }

  private:
    std::uint8_t typed_scan_ = 0;
    bool text_taken_ = false;
    bool insert_on_ = false;
};

} // namespace pc
