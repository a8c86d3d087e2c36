// Where each KeyboardEvent.code sits on the US PC keyboard.
#include <array>
#include <utility>

#include "platform/us_keyboard.h"
#include "platform/web/web_keyboard.h"

namespace web {
namespace {

// Named so that the table's rows read as key and prefix; a row without it leaves that member of
// pc::PcKey at its default.
constexpr bool GREY = true; // sent with the E0 prefix

// Keyed by the key's place, not by the letter printed on it: the key marked A on a French keyboard
// reports KeyQ and gets the scan code of q. Keys that share a scan code differ only in GREY, as
// Enter and NumpadEnter do, or Slash and NumpadDivide, so dropping it would merge the two. The
// count must match the rows: a row too many does not compile, while a row too few leaves an entry
// with an empty name, which an empty code would then match. Names are unique, so the order of the
// rows does not affect the result.
constexpr std::array<std::pair<std::string_view, pc::PcKey>, 100> KEY_POSITIONS{{
    {"Escape", {pc::SCAN_ESC}},
    {"Digit1", {pc::typing_scan('1')}},
    {"Digit2", {pc::typing_scan('2')}},
    {"Digit3", {pc::typing_scan('3')}},
    {"Digit4", {pc::typing_scan('4')}},
    {"Digit5", {pc::typing_scan('5')}},
    {"Digit6", {pc::typing_scan('6')}},
    {"Digit7", {pc::typing_scan('7')}},
    {"Digit8", {pc::typing_scan('8')}},
    {"Digit9", {pc::typing_scan('9')}},
    {"Digit0", {pc::typing_scan('0')}},
    {"Minus", {pc::typing_scan('-')}},
    {"Equal", {pc::typing_scan('=')}},
    {"Backspace", {pc::SCAN_BACKSPACE}},
    {"Tab", {pc::SCAN_TAB}},
    {"KeyQ", {pc::typing_scan('q')}},
    {"KeyW", {pc::typing_scan('w')}},
    {"KeyE", {pc::typing_scan('e')}},
    {"KeyR", {pc::typing_scan('r')}},
    {"KeyT", {pc::typing_scan('t')}},
    {"KeyY", {pc::typing_scan('y')}},
    {"KeyU", {pc::typing_scan('u')}},
    {"KeyI", {pc::typing_scan('i')}},
    {"KeyO", {pc::typing_scan('o')}},
    {"KeyP", {pc::typing_scan('p')}},
    {"BracketLeft", {pc::typing_scan('[')}},
    {"BracketRight", {pc::typing_scan(']')}},
    {"Enter", {pc::SCAN_ENTER}},
    {"ControlLeft", {pc::SCAN_CTRL}},
    {"KeyA", {pc::typing_scan('a')}},
    {"KeyS", {pc::typing_scan('s')}},
    {"KeyD", {pc::typing_scan('d')}},
    {"KeyF", {pc::typing_scan('f')}},
    {"KeyG", {pc::typing_scan('g')}},
    {"KeyH", {pc::typing_scan('h')}},
    {"KeyJ", {pc::typing_scan('j')}},
    {"KeyK", {pc::typing_scan('k')}},
    {"KeyL", {pc::typing_scan('l')}},
    {"Semicolon", {pc::typing_scan(';')}},
    {"Quote", {pc::typing_scan('\'')}},
    {"Backquote", {pc::typing_scan('`')}},
    {"ShiftLeft", {pc::SCAN_LEFT_SHIFT}},
    {"Backslash", {pc::typing_scan('\\')}}, // also the key left of Enter on the 102-key keyboard
    {"KeyZ", {pc::typing_scan('z')}},
    {"KeyX", {pc::typing_scan('x')}},
    {"KeyC", {pc::typing_scan('c')}},
    {"KeyV", {pc::typing_scan('v')}},
    {"KeyB", {pc::typing_scan('b')}},
    {"KeyN", {pc::typing_scan('n')}},
    {"KeyM", {pc::typing_scan('m')}},
    {"Comma", {pc::typing_scan(',')}},
    {"Period", {pc::typing_scan('.')}},
    {"Slash", {pc::typing_scan('/')}},
    {"ShiftRight", {pc::SCAN_RIGHT_SHIFT}},
    {"NumpadMultiply", {pc::SCAN_KEYPAD_STAR}},
    {"AltLeft", {pc::SCAN_ALT}},
    {"Space", {pc::SCAN_SPACE}},
    {"CapsLock", {pc::SCAN_CAPS_LOCK}},
    {"F1", {pc::SCAN_F1}},
    {"F2", {pc::SCAN_F2}},
    {"F3", {pc::SCAN_F3}},
    {"F4", {pc::SCAN_F4}},
    {"F5", {pc::SCAN_F5}},
    {"F6", {pc::SCAN_F6}},
    {"F7", {pc::SCAN_F7}},
    {"F8", {pc::SCAN_F8}},
    {"F9", {pc::SCAN_F9}},
    {"F10", {pc::SCAN_F10}},
    {"NumLock", {pc::SCAN_NUM_LOCK}},
    {"ScrollLock", {pc::SCAN_SCROLL_LOCK}},
    {"Numpad7", {pc::keypad_scan('7')}},
    {"Numpad8", {pc::keypad_scan('8')}},
    {"Numpad9", {pc::keypad_scan('9')}},
    {"NumpadSubtract", {pc::SCAN_KEYPAD_MINUS}},
    {"Numpad4", {pc::keypad_scan('4')}},
    {"Numpad5", {pc::keypad_scan('5')}},
    {"Numpad6", {pc::keypad_scan('6')}},
    {"NumpadAdd", {pc::SCAN_KEYPAD_PLUS}},
    {"Numpad1", {pc::keypad_scan('1')}},
    {"Numpad2", {pc::keypad_scan('2')}},
    {"Numpad3", {pc::keypad_scan('3')}},
    {"Numpad0", {pc::keypad_scan('0')}},
    {"NumpadDecimal", {pc::keypad_scan('.')}},
    {"IntlBackslash", {pc::SCAN_EXTRA_KEY}},
    {"F11", {pc::SCAN_F11}},
    {"F12", {pc::SCAN_F12}},
    {"NumpadEnter", {pc::SCAN_ENTER, GREY}},
    {"ControlRight", {pc::SCAN_CTRL, GREY}},
    {"NumpadDivide", {pc::typing_scan('/'), GREY}},
    {"AltRight", {pc::SCAN_ALT, GREY}},
    {"Home", {pc::SCAN_HOME, GREY}},
    {"ArrowUp", {pc::SCAN_UP, GREY}},
    {"PageUp", {pc::SCAN_PGUP, GREY}},
    {"ArrowLeft", {pc::SCAN_LEFT, GREY}},
    {"ArrowRight", {pc::SCAN_RIGHT, GREY}},
    {"End", {pc::SCAN_END, GREY}},
    {"ArrowDown", {pc::SCAN_DOWN, GREY}},
    {"PageDown", {pc::SCAN_PGDN, GREY}},
    {"Insert", {pc::SCAN_INS, GREY}},
    {"Delete", {pc::SCAN_DEL, GREY}},
}};

} // namespace

// Looks the code up by its exact spelling, upper and lower case included, and returns a copy of
// the key, so the text behind code need only last for the call. ControlRight, for example, passes
// the row of ControlLeft without a match and comes back as SCAN_CTRL with GREY.
std::optional<pc::PcKey> pc_key_at(std::string_view code) {
    // A plain walk from the first row, at most 100 comparisons for a lookup; the rows are not
    // sorted by name, so a binary search would miss keys.
    for (const auto& [name, key] : KEY_POSITIONS) {
        // Whole names are compared, so F1 does not match F10, F11 or F12.
        if (name == code) {
            return key;
        }
    }
    // Codes without a row, such as MetaLeft or Pause, end here, as does an empty code; the caller
    // must check for a value before using the key.
    return std::nullopt;
}

} // namespace web
