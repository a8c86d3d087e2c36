// The page's keys: where each KeyboardEvent.code sits on the US PC keyboard
// (web_key_positions.cpp), what the page keeps for itself, and the page's key events handed to
// the host keyboard. Knows no browser API: the page hands in each event's code and the character
// it types.
#pragma once

#include <optional>
#include <string_view>

#include "platform/host_keyboard.h"
#include "platform/key_translation.h"

namespace web {

// The US PC key at a KeyboardEvent.code; none for keys the PC keyboard lacks.
std::optional<pc::PcKey> pc_key_at(std::string_view code);

// What the page does with a key-down once the PC has had it.
enum class KeyUse {
    GAME,       // the program's: kept from the browser (no scrolling, no focus moves)
    FULLSCREEN, // Alt+Enter and F11 toggle the page's full screen; the program never sees them
    BROWSER,    // left to the browser (F5, F12, keys the PC lacks); the program never sees them
};

// The browser cannot tell the host's locks: keys give the PC its own Caps and Scroll Lock. The
// page's host keyboard is made with no lock reader and sends its shift state at start.
//
// typed: the code point the key types in the host's layout (KeyboardEvent.key when it is one
// character), 0 for none.
KeyUse key_down(pc::HostKeyboard& keys, std::string_view code, char32_t typed, bool repeat);
void key_up(pc::HostKeyboard& keys, std::string_view code);

} // namespace web
