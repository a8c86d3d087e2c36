// The page's keys (KeyboardEvent.code and the character typed) through to the emulated PC: the
// same US PC keys as the window's, and what the page keeps for itself or leaves to the browser.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_keyboard.h"
#include "platform/keyboard.h"
#include "platform/power_on.h"
#include "platform/sdl/keyboard_events.h"
#include "platform/us_keyboard.h"
#include "platform/web/web_keyboard.h"

namespace {

// Every key the window knows, by SDL's scan code and the browser's KeyboardEvent.code.
struct SamePosition {
    SDL_Scancode sdl;
    const char* code;
};

// SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH both pair with "Backslash", so the window has
// to give those two scan codes the same PC key. Every other row has a code of its own. A row added
// here needs a key that both lookups know, or the test below stops at it.
const std::vector<SamePosition> SAME_POSITIONS = {
    {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_1, "Digit1"},
    {SDL_SCANCODE_0, "Digit0"},
    {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equal"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_Q, "KeyQ"},
    {SDL_SCANCODE_P, "KeyP"},
    {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
    {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_LCTRL, "ControlLeft"},
    {SDL_SCANCODE_A, "KeyA"},
    {SDL_SCANCODE_L, "KeyL"},
    {SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "Quote"},
    {SDL_SCANCODE_GRAVE, "Backquote"},
    {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    {SDL_SCANCODE_BACKSLASH, "Backslash"},
    {SDL_SCANCODE_NONUSHASH, "Backslash"},
    {SDL_SCANCODE_Z, "KeyZ"},
    {SDL_SCANCODE_M, "KeyM"},
    {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_PERIOD, "Period"},
    {SDL_SCANCODE_SLASH, "Slash"},
    {SDL_SCANCODE_RSHIFT, "ShiftRight"},
    {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {SDL_SCANCODE_LALT, "AltLeft"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_KP_7, "Numpad7"},
    {SDL_SCANCODE_KP_8, "Numpad8"},
    {SDL_SCANCODE_KP_9, "Numpad9"},
    {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
    {SDL_SCANCODE_KP_4, "Numpad4"},
    {SDL_SCANCODE_KP_5, "Numpad5"},
    {SDL_SCANCODE_KP_6, "Numpad6"},
    {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    {SDL_SCANCODE_KP_1, "Numpad1"},
    {SDL_SCANCODE_KP_2, "Numpad2"},
    {SDL_SCANCODE_KP_3, "Numpad3"},
    {SDL_SCANCODE_KP_0, "Numpad0"},
    {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
    {SDL_SCANCODE_F11, "F11"},
    {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
    {SDL_SCANCODE_RCTRL, "ControlRight"},
    {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
    {SDL_SCANCODE_RALT, "AltRight"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_UP, "ArrowUp"},
    {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_LEFT, "ArrowLeft"},
    {SDL_SCANCODE_RIGHT, "ArrowRight"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_DOWN, "ArrowDown"},
    {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_DELETE, "Delete"},
};

// Compares the two lookups with each other and not with fixed numbers, so a wrong key shared by
// both goes unnoticed here. The extended flag is compared as well as the scan, since Numpad8 and
// ArrowUp may differ in nothing else. The ASSERTs come first because an empty optional must not be
// dereferenced; they end the whole loop, while a failed EXPECT lets the later rows run.
TEST(WebKeyPositions, EveryKeySitsWhereTheWindowPutsIt) {
    for (const SamePosition& same : SAME_POSITIONS) {
        const std::optional<pc::PcKey> window = sdl::pc_key_at(same.sdl);
        const std::optional<pc::PcKey> page = web::pc_key_at(same.code);
        ASSERT_TRUE(window.has_value()) << same.code;
        ASSERT_TRUE(page.has_value()) << same.code;
        EXPECT_EQ(page->scan, window->scan) << same.code;
        EXPECT_EQ(page->extended, window->extended) << same.code;
    }
}

// The empty code must give no key rather than fail, and "keya" shows that the match is
// case-sensitive, as "KeyA" is a key in the table above.
TEST(WebKeyPositions, KeysThePcLacksAreNone) {
    for (const char* code : {"MetaLeft", "ContextMenu", "F13", "AudioVolumeUp", "", "keya"}) {
        EXPECT_FALSE(web::pc_key_at(code).has_value()) << code;
    }
}

// One key-down: its code, the character it types (0 for none).
struct Press {
    const char* code;
    // Left at 0 for keys without a character, such as the arrows; Enter also leaves it 0 and still
    // has to make '\r'.
    char32_t typed = 0;
};

struct KeyCase {
    const char* name;
    std::vector<const char*> held; // pressed first, in order, and kept down
    Press press;
    // What key_down must answer: whether the game, the page's full screen or the browser gets the
    // key.
    web::KeyUse use;
    int keystroke; // scan << 8 | ascii; -1 for none
};

constexpr int NONE = -1;
// The cast to std::uint8_t keeps a char above 0x7F from being sign-extended over the scan byte.
// For example key_word(0x10, 'q') is 0x1071.
constexpr int key_word(std::uint8_t scan, char ascii) {
    return scan << 8 | std::uint8_t(ascii);
}

// The expected words tell apart keys that share a scan: keypad 8 with NumLock on is SCAN_UP with
// '8', the grey arrow is SCAN_UP with 0. In the letter case KeyA arrives with 'q' typed and the
// scan must be 0x10, the Q key of a US keyboard, so the character outweighs the position. Cases
// that expect FULLSCREEN or BROWSER expect NONE, as the PC must not see those keys as well.
const std::vector<KeyCase> KEY_CASES = {
    {"keypad 8 types 8 with NumLock on from the start",
     {},
     {"Numpad8", U'8'},
     web::KeyUse::GAME,
     key_word(pc::SCAN_UP, '8')},
    {"NumLock turns it off: keypad 8 is Up",
     {"NumLock"},
     {"Numpad8", U'8'},
     web::KeyUse::GAME,
     key_word(pc::SCAN_UP, 0)},
    {"a Shift leaves the keypad typing its digit",
     {"ShiftRight"},
     {"Numpad6", U'6'},
     web::KeyUse::GAME,
     key_word(pc::SCAN_RIGHT, '6')},
    {"the grey arrow never types a digit",
     {},
     {"ArrowUp"},
     web::KeyUse::GAME,
     key_word(pc::SCAN_UP, 0)},
    {"Space types a blank and stays from the browser",
     {},
     {"Space", U' '},
     web::KeyUse::GAME,
     key_word(pc::SCAN_SPACE, ' ')},
    {"a letter types what the layout gives",
     {},
     {"KeyA", U'q'},
     web::KeyUse::GAME,
     key_word(0x10, 'q')},
    {"Enter", {}, {"Enter"}, web::KeyUse::GAME, key_word(pc::SCAN_ENTER, '\r')},
    {"Alt+Enter is the page's full screen", {"AltLeft"}, {"Enter"}, web::KeyUse::FULLSCREEN, NONE},
    {"F11 is the page's full screen", {}, {"F11"}, web::KeyUse::FULLSCREEN, NONE},
    {"F5 reloads in the browser", {}, {"F5"}, web::KeyUse::BROWSER, NONE},
    {"F12 opens the browser's tools", {}, {"F12"}, web::KeyUse::BROWSER, NONE},
    {"a key the PC lacks", {}, {"MetaLeft"}, web::KeyUse::BROWSER, NONE},
    {"F1", {}, {"F1"}, web::KeyUse::GAME, key_word(pc::SCAN_F1, 0)},
};

class WebKeyboardTest : public testing::Test {
  protected:
    void SetUp() override { pc::power_on(); }
    // Asks for the count first because bioskey(0) waits for a key when the buffer is empty, which
    // would hang the test. NONE is -1, which no key_word can equal.
    int next_key() { return pc::keyboard_buffered() > 0 ? bioskey(0) : NONE; }
};

TEST_F(WebKeyboardTest, KeyDownsMakeTheKeystrokesOfAUsPcKeyboard) {
    for (const KeyCase& c : KEY_CASES) {
        // SetUp runs once for the whole test, not once for each case, so the PC is started afresh
        // here. Otherwise a NumLock or Shift held in one case would carry over into the next.
        pc::power_on();
        pc::PcKeyboardSink into_pc;
        pc::HostKeyboard keys(into_pc, nullptr);
        for (const char* code : c.held) {
            web::key_down(keys, code, 0, false);
        }
        // Empties the buffer of whatever the held keys typed, so that the word read below can only
        // come from the press under test.
        while (next_key() != NONE) {
        }
        EXPECT_EQ(web::key_down(keys, c.press.code, c.press.typed, false), c.use) << c.name;
        EXPECT_EQ(next_key(), c.keystroke) << c.name;
        // The first read took the one keystroke allowed; a second word here would mean the press
        // was entered twice, say once by position and once by character.
        EXPECT_EQ(next_key(), NONE) << c.name << ": one keystroke at most";
    }
}

TEST_F(WebKeyboardTest, KeyUpsLetGoAndTheBrowsersKeysChangeNothing) {
    pc::PcKeyboardSink into_pc;
    pc::HostKeyboard keys(into_pc, nullptr);
    // Passes the shift state on before any key goes down. The expectations below contain
    // SHIFT_NUM_LOCK although the test never presses NumLock.
    keys.send_shift_state();
    web::key_down(keys, "ShiftLeft", 0, false);
    EXPECT_EQ(pc::keyboard_shift_state(), pc::SHIFT_NUM_LOCK | pc::SHIFT_LEFT);
    // Both keys go down while Shift is held. The PC must keep exactly the flags it had, also after
    // the release of MetaLeft, whose press it never got.
    web::key_down(keys, "F5", 0, false);
    web::key_down(keys, "MetaLeft", 0, false);
    web::key_up(keys, "MetaLeft");
    EXPECT_EQ(pc::keyboard_shift_state(), pc::SHIFT_NUM_LOCK | pc::SHIFT_LEFT);
    web::key_up(keys, "ShiftLeft");
    EXPECT_EQ(pc::keyboard_shift_state(), pc::SHIFT_NUM_LOCK);
    // Shift alone types nothing, and F5 belongs to the browser, so the buffer must still be empty
    // at the end.
    EXPECT_EQ(next_key(), NONE);
}

} // namespace
