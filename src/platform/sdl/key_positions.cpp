// Where each host key sits on the US PC keyboard.
#include <array>
#include <utility>

#include "platform/sdl/keyboard_events.h"
#include "platform/us_keyboard.h"

namespace sdl {
namespace {

constexpr bool GREY = true; // sent with the E0 prefix

constexpr std::uint8_t us_key(char plain) {
    return pc::typing_key_for(plain)->scan;
}

constexpr std::uint8_t keypad_key(char numeric) {
    return pc::keypad_key_for(numeric)->scan;
}

constexpr std::array<std::pair<SDL_Scancode, pc::PcKey>, 101> KEY_POSITIONS{{
    {SDL_SCANCODE_ESCAPE, {pc::SCAN_ESC}},
    {SDL_SCANCODE_1, {us_key('1')}},
    {SDL_SCANCODE_2, {us_key('2')}},
    {SDL_SCANCODE_3, {us_key('3')}},
    {SDL_SCANCODE_4, {us_key('4')}},
    {SDL_SCANCODE_5, {us_key('5')}},
    {SDL_SCANCODE_6, {us_key('6')}},
    {SDL_SCANCODE_7, {us_key('7')}},
    {SDL_SCANCODE_8, {us_key('8')}},
    {SDL_SCANCODE_9, {us_key('9')}},
    {SDL_SCANCODE_0, {us_key('0')}},
    {SDL_SCANCODE_MINUS, {us_key('-')}},
    {SDL_SCANCODE_EQUALS, {us_key('=')}},
    {SDL_SCANCODE_BACKSPACE, {pc::SCAN_BACKSPACE}},
    {SDL_SCANCODE_TAB, {pc::SCAN_TAB}},
    {SDL_SCANCODE_Q, {us_key('q')}},
    {SDL_SCANCODE_W, {us_key('w')}},
    {SDL_SCANCODE_E, {us_key('e')}},
    {SDL_SCANCODE_R, {us_key('r')}},
    {SDL_SCANCODE_T, {us_key('t')}},
    {SDL_SCANCODE_Y, {us_key('y')}},
    {SDL_SCANCODE_U, {us_key('u')}},
    {SDL_SCANCODE_I, {us_key('i')}},
    {SDL_SCANCODE_O, {us_key('o')}},
    {SDL_SCANCODE_P, {us_key('p')}},
    {SDL_SCANCODE_LEFTBRACKET, {us_key('[')}},
    {SDL_SCANCODE_RIGHTBRACKET, {us_key(']')}},
    {SDL_SCANCODE_RETURN, {pc::SCAN_ENTER}},
    {SDL_SCANCODE_LCTRL, {pc::SCAN_CTRL}},
    {SDL_SCANCODE_A, {us_key('a')}},
    {SDL_SCANCODE_S, {us_key('s')}},
    {SDL_SCANCODE_D, {us_key('d')}},
    {SDL_SCANCODE_F, {us_key('f')}},
    {SDL_SCANCODE_G, {us_key('g')}},
    {SDL_SCANCODE_H, {us_key('h')}},
    {SDL_SCANCODE_J, {us_key('j')}},
    {SDL_SCANCODE_K, {us_key('k')}},
    {SDL_SCANCODE_L, {us_key('l')}},
    {SDL_SCANCODE_SEMICOLON, {us_key(';')}},
    {SDL_SCANCODE_APOSTROPHE, {us_key('\'')}},
    {SDL_SCANCODE_GRAVE, {us_key('`')}},
    {SDL_SCANCODE_LSHIFT, {pc::SCAN_LEFT_SHIFT}},
    {SDL_SCANCODE_BACKSLASH, {us_key('\\')}},
    {SDL_SCANCODE_NONUSHASH, {us_key('\\')}},
    {SDL_SCANCODE_Z, {us_key('z')}},
    {SDL_SCANCODE_X, {us_key('x')}},
    {SDL_SCANCODE_C, {us_key('c')}},
    {SDL_SCANCODE_V, {us_key('v')}},
    {SDL_SCANCODE_B, {us_key('b')}},
    {SDL_SCANCODE_N, {us_key('n')}},
    {SDL_SCANCODE_M, {us_key('m')}},
    {SDL_SCANCODE_COMMA, {us_key(',')}},
    {SDL_SCANCODE_PERIOD, {us_key('.')}},
    {SDL_SCANCODE_SLASH, {us_key('/')}},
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
    {SDL_SCANCODE_KP_7, {keypad_key('7')}},
    {SDL_SCANCODE_KP_8, {keypad_key('8')}},
    {SDL_SCANCODE_KP_9, {keypad_key('9')}},
    {SDL_SCANCODE_KP_MINUS, {pc::SCAN_KEYPAD_MINUS}},
    {SDL_SCANCODE_KP_4, {keypad_key('4')}},
    {SDL_SCANCODE_KP_5, {keypad_key('5')}},
    {SDL_SCANCODE_KP_6, {keypad_key('6')}},
    {SDL_SCANCODE_KP_PLUS, {pc::SCAN_KEYPAD_PLUS}},
    {SDL_SCANCODE_KP_1, {keypad_key('1')}},
    {SDL_SCANCODE_KP_2, {keypad_key('2')}},
    {SDL_SCANCODE_KP_3, {keypad_key('3')}},
    {SDL_SCANCODE_KP_0, {keypad_key('0')}},
    {SDL_SCANCODE_KP_PERIOD, {keypad_key('.')}},
    {SDL_SCANCODE_NONUSBACKSLASH, {pc::SCAN_EXTRA_KEY}},
    {SDL_SCANCODE_F11, {pc::SCAN_F11}},
    {SDL_SCANCODE_F12, {pc::SCAN_F12}},
    {SDL_SCANCODE_KP_ENTER, {pc::SCAN_ENTER, GREY}},
    {SDL_SCANCODE_RCTRL, {pc::SCAN_CTRL, GREY}},
    {SDL_SCANCODE_KP_DIVIDE, {us_key('/'), GREY}},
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

std::optional<pc::PcKey> pc_key_at(SDL_Scancode scancode) {
    for (const auto& [host, pc_key] : KEY_POSITIONS) {
        if (host == scancode) {
            return pc_key;
        }
    }
    return std::nullopt;
}

} // namespace sdl
