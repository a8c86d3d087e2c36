// The page's key events as BIOS keystrokes and the shift state of a US PC keyboard. Knows no
// browser API: the page hands in each event's KeyboardEvent.code and the character it types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key_translation.h"

namespace web {

// The BIOS keystroke rule of every backend.
using KeyTranslator = pc::KeyboardTranslator;
using pc::PcKey;

// The US PC key at a KeyboardEvent.code; none for keys the PC keyboard lacks.
std::optional<PcKey> pc_key_at(std::string_view code);

// What the page does with a key-down once the PC has had it.
enum class KeyUse {
    GAME,       // the program's: kept from the browser (no scrolling, no focus moves)
    FULLSCREEN, // Alt+Enter and F11 toggle the page's full screen; the program never sees them
    BROWSER,    // left to the browser (F5, F12, keys the PC lacks); the program never sees them
};

// Keystrokes go into the emulated PC's buffer and the shift state follows every key. NumLock,
// CapsLock and ScrollLock are the emulated PC's own, toggled by their keys (the browser cannot
// tell the host's); NumLock is on at start.
class Keyboard {
  public:
    // Sends the start's shift state (NumLock on) to the PC.
    Keyboard();
    // typed: the code point the key types in the host's layout (KeyboardEvent.key when it is one
    // character), 0 for none.
    KeyUse key_down(std::string_view code, char32_t typed, bool repeat);
    void key_up(std::string_view code);
    // The page lost the focus: keys released meanwhile are not held any more; locks stay.
    void focus_lost();

  private:
    void track(std::string_view code, bool down);
    void send_shift_state();

    KeyTranslator translator_;
    pc::NumLock num_lock_;
    pc::HeldKeys held_;
    std::optional<std::uint8_t> sent_shift_state_;
};

} // namespace web
