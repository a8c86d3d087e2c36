// Where each host key sits on the US PC keyboard.
#include <array>
#include <utility>

#include "platform/sdl/keyboard_events.h"
#include "platform/us_keyboard.h"

namespace sdl {
namespace {

// Second value of a PcKey, telling apart keys that share a scan code: Enter from the keypad's
// Enter, left Ctrl from right Ctrl, the typing slash from the keypad's. Rows that leave it out
// describe the plain, unprefixed key.
constexpr bool GREY = true; // sent with the E0 prefix

// SDL scancodes name physical positions, not printed letters, so the key right of Tab gives the
// scan code of the US q even on a layout that prints another letter there. Two host keys,
// BACKSLASH and NONUSHASH, share the PC's backslash key. The rows fill the array exactly, and its
// size must change with them: one row too many does not compile, while a missing one leaves a
// zeroed pair at the end, which would match SDL_SCANCODE_UNKNOWN and turn an unknown key into scan
// code 0.
constexpr std::array<std::pair<SDL_Scancode, pc::PcKey>, 101> KEY_POSITIONS{{
    {SDL_SCANCODE_ESCAPE, {pc::SCAN_ESC}},
    {SDL_SCANCODE_1, {pc::typing_scan('1')}},
    {SDL_SCANCODE_2, {pc::typing_scan('2')}},
    {SDL_SCANCODE_3, {pc::typing_scan('3')}},
    {SDL_SCANCODE_4, {pc::typing_scan('4')}},
    {SDL_SCANCODE_5, {pc::typing_scan('5')}},
    {SDL_SCANCODE_6, {pc::typing_scan('6')}},
    {SDL_SCANCODE_7, {pc::typing_scan('7')}},
    {SDL_SCANCODE_8, {pc::typing_scan('8')}},
    {SDL_SCANCODE_9, {pc::typing_scan('9')}},
    {SDL_SCANCODE_0, {pc::typing_scan('0')}},
    {SDL_SCANCODE_MINUS, {pc::typing_scan('-')}},
    {SDL_SCANCODE_EQUALS, {pc::typing_scan('=')}},
    {SDL_SCANCODE_BACKSPACE, {pc::SCAN_BACKSPACE}},
    {SDL_SCANCODE_TAB, {pc::SCAN_TAB}},
    {SDL_SCANCODE_Q, {pc::typing_scan('q')}},
    {SDL_SCANCODE_W, {pc::typing_scan('w')}},
    {SDL_SCANCODE_E, {pc::typing_scan('e')}},
    {SDL_SCANCODE_R, {pc::typing_scan('r')}},
    {SDL_SCANCODE_T, {pc::typing_scan('t')}},
    {SDL_SCANCODE_Y, {pc::typing_scan('y')}},
    {SDL_SCANCODE_U, {pc::typing_scan('u')}},
    {SDL_SCANCODE_I, {pc::typing_scan('i')}},
    {SDL_SCANCODE_O, {pc::typing_scan('o')}},
    {SDL_SCANCODE_P, {pc::typing_scan('p')}},
    {SDL_SCANCODE_LEFTBRACKET, {pc::typing_scan('[')}},
    {SDL_SCANCODE_RIGHTBRACKET, {pc::typing_scan(']')}},
    {SDL_SCANCODE_RETURN, {pc::SCAN_ENTER}},
    {SDL_SCANCODE_LCTRL, {pc::SCAN_CTRL}},
    {SDL_SCANCODE_A, {pc::typing_scan('a')}},
    {SDL_SCANCODE_S, {pc::typing_scan('s')}},
    {SDL_SCANCODE_D, {pc::typing_scan('d')}},
    {SDL_SCANCODE_F, {pc::typing_scan('f')}},
    {SDL_SCANCODE_G, {pc::typing_scan('g')}},
    {SDL_SCANCODE_H, {pc::typing_scan('h')}},
    {SDL_SCANCODE_J, {pc::typing_scan('j')}},
    {SDL_SCANCODE_K, {pc::typing_scan('k')}},
    {SDL_SCANCODE_L, {pc::typing_scan('l')}},
    {SDL_SCANCODE_SEMICOLON, {pc::typing_scan(';')}},
    {SDL_SCANCODE_APOSTROPHE, {pc::typing_scan('\'')}},
    {SDL_SCANCODE_GRAVE, {pc::typing_scan('`')}},
    {SDL_SCANCODE_LSHIFT, {pc::SCAN_LEFT_SHIFT}},
    {SDL_SCANCODE_BACKSLASH, {pc::typing_scan('\\')}},
    {SDL_SCANCODE_NONUSHASH, {pc::typing_scan('\\')}},
    {SDL_SCANCODE_Z, {pc::typing_scan('z')}},
    {SDL_SCANCODE_X, {pc::typing_scan('x')}},
    {SDL_SCANCODE_C, {pc::typing_scan('c')}},
    {SDL_SCANCODE_V, {pc::typing_scan('v')}},
    {SDL_SCANCODE_B, {pc::typing_scan('b')}},
    {SDL_SCANCODE_N, {pc::typing_scan('n')}},
    {SDL_SCANCODE_M, {pc::typing_scan('m')}},
    {SDL_SCANCODE_COMMA, {pc::typing_scan(',')}},
    {SDL_SCANCODE_PERIOD, {pc::typing_scan('.')}},
    {SDL_SCANCODE_SLASH, {pc::typing_scan('/')}},
    {SDL_SCANCODE_RSHIFT, {pc::SCAN_RIGHT_SHIFT}},
    {SDL_SCANCODE_KP_MULTIPLY, {pc::SCAN_KEYPAD_STAR}},
    {SDL_SCANCODE_LALT, {pc::SCAN_ALT}},
    {SDL_SCANCODE_SPACE, {pc::SCAN_SPACE}},
    {SDL_SCANCODE_CAPSLOCK, {pc::SCAN_CAPS_LOCK}},
    {SDL_SCANCODE_F1, {pc::SCAN_F1}},
    {SDL_SCANCODE_F2, {pc::SCAN_F2}},
    {SDL_SCANCODE_F3, {pc::SCAN_F3}},
    {SDL_SCANCODE_F4, {pc::SCAN_F4}},
    {SDL_SCANCODE_F5, {pc::SCAN_F5}},
    {SDL_SCANCODE_F6, {pc::SCAN_F6}},
    {SDL_SCANCODE_F7, {pc::SCAN_F7}},
    {SDL_SCANCODE_F8, {pc::SCAN_F8}},
    {SDL_SCANCODE_F9, {pc::SCAN_F9}},
    {SDL_SCANCODE_F10, {pc::SCAN_F10}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {pc::SCAN_NUM_LOCK}},
    {SDL_SCANCODE_SCROLLLOCK, {pc::SCAN_SCROLL_LOCK}},
    {SDL_SCANCODE_KP_7, {pc::keypad_scan('7')}},
    {SDL_SCANCODE_KP_8, {pc::keypad_scan('8')}},
    {SDL_SCANCODE_KP_9, {pc::keypad_scan('9')}},
    {SDL_SCANCODE_KP_MINUS, {pc::SCAN_KEYPAD_MINUS}},
    {SDL_SCANCODE_KP_4, {pc::keypad_scan('4')}},
    {SDL_SCANCODE_KP_5, {pc::keypad_scan('5')}},
    {SDL_SCANCODE_KP_6, {pc::keypad_scan('6')}},
    {SDL_SCANCODE_KP_PLUS, {pc::SCAN_KEYPAD_PLUS}},
    {SDL_SCANCODE_KP_1, {pc::keypad_scan('1')}},
    {SDL_SCANCODE_KP_2, {pc::keypad_scan('2')}},
    {SDL_SCANCODE_KP_3, {pc::keypad_scan('3')}},
    {SDL_SCANCODE_KP_0, {pc::keypad_scan('0')}},
    {SDL_SCANCODE_KP_PERIOD, {pc::keypad_scan('.')}},
    {SDL_SCANCODE_NONUSBACKSLASH, {pc::SCAN_EXTRA_KEY}},
    {SDL_SCANCODE_F11, {pc::SCAN_F11}},
    {SDL_SCANCODE_F12, {pc::SCAN_F12}},
    {SDL_SCANCODE_KP_ENTER, {pc::SCAN_ENTER, GREY}},
    {SDL_SCANCODE_RCTRL, {pc::SCAN_CTRL, GREY}},
    {SDL_SCANCODE_KP_DIVIDE, {pc::typing_scan('/'), GREY}},
    {SDL_SCANCODE_RALT, {pc::SCAN_ALT, GREY}},
    {SDL_SCANCODE_HOME, {pc::SCAN_HOME, GREY}},
    {SDL_SCANCODE_UP, {pc::SCAN_UP, GREY}},
    {SDL_SCANCODE_PAGEUP, {pc::SCAN_PGUP, GREY}},
    {SDL_SCANCODE_LEFT, {pc::SCAN_LEFT, GREY}},
    {SDL_SCANCODE_RIGHT, {pc::SCAN_RIGHT, GREY}},
    {SDL_SCANCODE_END, {pc::SCAN_END, GREY}},
    {SDL_SCANCODE_DOWN, {pc::SCAN_DOWN, GREY}},
    {SDL_SCANCODE_PAGEDOWN, {pc::SCAN_PGDN, GREY}},
    {SDL_SCANCODE_INSERT, {pc::SCAN_INS, GREY}},
    {SDL_SCANCODE_DELETE, {pc::SCAN_DEL, GREY}},
}};

} // namespace

// Searches the table from the top and returns a copy of the first match. Each host scancode has a
// single row, so the order of the rows does not affect the result; with a duplicate, the later row
// would never be reached. For example, SDL_SCANCODE_KP_DIVIDE gives the scan code of the typing
// slash with the prefix flag set, and SDL_SCANCODE_SLASH the same scan code without it.
std::optional<pc::PcKey> pc_key_at(SDL_Scancode scancode) {
    for (const auto& [host, pc_key] : KEY_POSITIONS) {
        if (host == scancode) {
            return pc_key;
        }
    }
    // Host keys without a row, such as Print Screen, Pause and the GUI keys, have no PC key here,
    // so callers must test the result before using it.
    return std::nullopt;
}

} // namespace sdl
