// The keystroke translator: PC keys with modifiers, and typed text, as BIOS keystrokes.
#include "platform/key_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::KeyboardTranslator;
using pc::Modifiers;
using pc::PcKey;

// One key press and the keystroke it must give by itself. An ascii of -1 marks a press that gives
// none, and scan is then not looked at.
struct KeyCase {
    std::string name;
    PcKey key;
    Modifiers mods;
    int ascii; // -1: no keystroke
    int scan;
};

// These use the side-neutral shift, ctrl and alt fields; the shift state test below sets the left
// and right keys one by one. Designated initialisers must follow the order in which Modifiers
// declares its fields, so shift has to stand before num_lock in NUM_SHIFT.
constexpr Modifiers NONE{};
constexpr Modifiers SHIFT{.shift = true};
constexpr Modifiers CTRL{.ctrl = true};
constexpr Modifiers ALT{.alt = true};
constexpr Modifiers NUM{.num_lock = true};
constexpr Modifiers NUM_SHIFT{.shift = true, .num_lock = true};

// Covers keys whose keystroke comes straight from key_down, without waiting for the host's text.
// The second member of a PcKey tells keys with the same code apart: {0x48, true} is the grey Up
// and gives scan 72 even with NumLock on, while {0x48} is keypad 8 and types '8' then.
TEST(KeyTranslation, KeysThatMakeTheirOwnKeystroke) {
    const std::vector<KeyCase> cases{
        {"Esc", {0x01}, NONE, 27, 0x01},
        {"Enter", {0x1C}, NONE, 13, 0x1C},
        {"keypad Enter", {0x1C, true}, NUM, 13, 0x1C},
        {"Ctrl Enter", {0x1C}, CTRL, 10, 0x1C},
        {"Backspace", {0x0E}, NONE, 8, 0x0E},
        {"Ctrl Backspace", {0x0E}, CTRL, 127, 0x0E},
        {"Tab", {0x0F}, NONE, 9, 0x0F},
        {"Shift Tab", {0x0F}, SHIFT, 0, 0x0F},
        {"Up", {0x48, true}, NUM, 0, 72},
        {"Down", {0x50, true}, NONE, 0, 80},
        {"Left", {0x4B, true}, NUM, 0, 75},
        {"Right", {0x4D, true}, NONE, 0, 77},
        {"grey Home with NumLock", {0x47, true}, NUM, 0, 0x47},
        {"Ctrl Left", {0x4B, true}, CTRL, 0, 0x73},
        {"keypad 8 NumLock on", {0x48}, NUM, '8', 0x48},
        {"keypad 1 NumLock on", {0x4F}, NUM, '1', 0x4F},
        {"keypad 5 NumLock on", {0x4C}, NUM, '5', 0x4C},
        {"keypad 0 NumLock on", {0x52}, NUM, '0', 0x52},
        {"keypad . NumLock on", {0x53}, NUM, '.', 0x53},
        {"keypad 8 NumLock off", {0x48}, NONE, 0, 72},
        {"keypad 9 NumLock off", {0x49}, NONE, 0, 0x49},
        {"keypad 5 NumLock off", {0x4C}, NONE, -1, 0},
        {"keypad 8 NumLock on with Shift", {0x48}, NUM_SHIFT, '8', 0x48},
        {"keypad 1 NumLock on with Shift", {0x4F}, NUM_SHIFT, '1', 0x4F},
        {"keypad 5 NumLock on with Shift", {0x4C}, NUM_SHIFT, '5', 0x4C},
        {"keypad 8 NumLock off with Shift", {0x48}, SHIFT, 0, 72},
        {"keypad 5 NumLock off with Shift", {0x4C}, SHIFT, -1, 0},
        {"keypad +", {0x4E}, NONE, '+', 0x4E},
        {"keypad /", {0x35, true}, NONE, '/', 0x35},
        {"F1", {0x3B}, NONE, 0, 0x3B},
        {"F10", {0x44}, NONE, 0, 0x44},
        {"Shift F1", {0x3B}, SHIFT, 0, 0x54},
        {"Ctrl F2", {0x3C}, CTRL, 0, 0x5F},
        {"Alt F10", {0x44}, ALT, 0, 0x71},
        {"F11", {0x57}, NONE, 0, 0x85},
        {"F12", {0x58}, NONE, 0, 0x86},
        {"Ctrl A", {0x1E}, CTRL, 1, 0x1E},
        {"Ctrl Z", {0x2C}, CTRL, 26, 0x2C},
        {"Alt X", {0x2D}, ALT, 0, 0x2D},
        {"Alt 1", {0x02}, ALT, 0, 0x78},
        {"Alt 0", {0x0B}, ALT, 0, 0x81},
        {"Ctrl [", {0x1A}, CTRL, 27, 0x1A},
        {"Left Shift alone", {0x2A}, SHIFT, -1, 0},
        {"Right Ctrl alone", {0x1D, true}, CTRL, -1, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own translator, because a press leaves behind state that decides what
        // the next text call does.
        KeyboardTranslator translator;
        const auto stroke = translator.key_down(c.key, c.mods);
        // A row without a keystroke ends here, since there is no stroke to read and no text to be
        // held back.
        if (c.ascii < 0) {
            EXPECT_FALSE(stroke.has_value());
            continue;
        }
        // ASSERT leaves the whole test on failure, so the empty optional is not dereferenced
        // below; the rows after it are then not run.
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->ascii, c.ascii);
        // The text call that follows sends the key's own character if it is printable, so keypad 8
        // is followed by '8'. Codes up to a space, such as 13 for Enter or 0 for Up, are replaced
        // by 'x', so that the refusal cannot come from the character being unprintable.
        EXPECT_EQ(stroke->scan, c.scan);
        // The host's text for a key that made its own keystroke is not typed twice.
        EXPECT_FALSE(translator.text(char32_t(c.ascii > ' ' ? c.ascii : 'x')).has_value());
    }
}

// A press followed by the text the host reports for it. The key gives nothing alone; ascii is the
// code page 437 byte expected from the text, or -1 if there is none.
struct TypedCase {
    std::string name;
    PcKey key;
    Modifiers mods;
    char32_t text;
    int ascii; // -1: no keystroke
    int scan;
};

// Covers the two-step path: key_down remembers the key and stays silent, then text makes the
// keystroke. A character found on the US keyboard takes its US scan code, so U'a' typed on key
// 0x10 gives 0x1E and '@' on that key gives 0x03. Other characters keep the code of the pressed
// key, as e acute does with 0x03.
TEST(KeyTranslation, CharacterKeysTypeTheHostText) {
    const std::vector<TypedCase> cases{
        {"a", {0x1E}, NONE, U'a', 'a', 0x1E},
        {"Shift a", {0x1E}, SHIFT, U'A', 'A', 0x1E},
        {"z", {0x2C}, NONE, U'z', 'z', 0x2C},
        {"Shift z", {0x2C}, SHIFT, U'Z', 'Z', 0x2C},
        {"digit 1", {0x02}, NONE, U'1', '1', 0x02},
        {"digit 8", {0x09}, NONE, U'8', '8', 0x09},
        {"Shift 8", {0x09}, SHIFT, U'*', '*', 0x09},
        {"digit 0", {0x0B}, NONE, U'0', '0', 0x0B},
        {"space", {0x39}, NONE, U' ', ' ', 0x39},
        // A layout that types a on the US Q key still gives the US keystroke for a.
        {"a on a French layout", {0x10}, NONE, U'a', 'a', 0x1E},
        {"e acute", {0x03}, NONE, U'\u00E9', 0x82, 0x03},
        {"German sharp s", {0x0C}, NONE, U'\u00DF', 0xE1, 0x0C},
        {"Spanish N tilde", {0x27}, SHIFT, U'\u00D1', 0xA5, 0x27},
        {"AltGr at sign", {0x10}, Modifiers{.altgr = true}, U'@', '@', 0x03},
        {"euro sign is not in the code page", {0x12}, Modifiers{.altgr = true}, U'\u20AC', -1, 0},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardTranslator translator;
        // The press has to come before the text, as it supplies the scan code for characters that
        // the US layout lacks.
        EXPECT_FALSE(translator.key_down(c.key, c.mods).has_value());
        const auto stroke = translator.text(c.text);
        if (c.ascii < 0) {
            EXPECT_FALSE(stroke.has_value());
            continue;
        }
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->ascii, c.ascii);
        EXPECT_EQ(stroke->scan, c.scan);
    }
}

// Uses one translator throughout, because the point is what passes from one key to the next:
// keypad 8 makes a keystroke and its host text is swallowed, then the press of a character key
// lifts that block and U'a' is typed.
TEST(KeyTranslation, KeypadTextFromTheHostIsDroppedAndTypingResumesAfter) {
    KeyboardTranslator translator;
    ASSERT_TRUE(translator.key_down({0x48}, NUM).has_value());
    EXPECT_FALSE(translator.text(U'8').has_value());
    EXPECT_FALSE(translator.key_down({0x1E}, NONE).has_value());
    const auto stroke = translator.text(U'a');
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->ascii, 'a');
}

TEST(KeyTranslation, InsertTogglesItsShiftStateBit) {
    KeyboardTranslator translator;
    // The grey Insert key toggles whatever NumLock says, so this first press turns the bit on.
    translator.key_down({0x52, true}, NUM);
    EXPECT_TRUE(translator.insert_on());
    translator.key_down({0x52}, NUM); // keypad 0 with NumLock types, no toggle
    EXPECT_TRUE(translator.insert_on());
    // Without NumLock the same keypad key acts as Insert, and this second toggle turns the bit off
    // again.
    translator.key_down({0x52}, NONE);
    EXPECT_FALSE(translator.insert_on());
}

// Whole bytes are compared, so a stray extra bit fails as surely as a missing one. Left and right
// Shift have a bit each, while right Ctrl and left Alt are expected in the general Ctrl and Alt
// bits.
TEST(KeyTranslation, ShiftStateByteKeepsEachShiftApart) {
    EXPECT_EQ(pc::shift_state_byte({.right_shift = true}), pc::SHIFT_RIGHT);
    EXPECT_EQ(pc::shift_state_byte({.left_shift = true}), pc::SHIFT_LEFT);
    EXPECT_EQ(pc::shift_state_byte({.right_ctrl = true, .left_alt = true}),
              pc::SHIFT_CTRL | pc::SHIFT_ALT);
    EXPECT_EQ(pc::shift_state_byte({.left_shift = true, .right_shift = true, .num_lock = true}),
              pc::SHIFT_LEFT | pc::SHIFT_RIGHT | pc::SHIFT_NUM_LOCK);
    EXPECT_EQ(pc::shift_state_byte({.scroll_lock = true, .caps_lock = true, .insert = true}),
              pc::SHIFT_SCROLL_LOCK | pc::SHIFT_CAPS_LOCK | pc::SHIFT_INSERT);
}

// The steps run in order on one NumLock, so each expected state builds on the rows before it: on
// at the start, off after the first press, on after the second and off after the third.
TEST(KeyTranslation, NumLockStartsOnAndItsKeyTogglesItOncePerPress) {
    struct Step {
        const char* what;
        bool down;
        PcKey key;
        bool on_after;
    };
    // The repeat row has no release before it and must not toggle. The grey key comes after
    // NumLock was let go, so it is its extended flag that keeps the state, not the guard against
    // repeats.
    const Step steps[] = {
        {"another key", true, {0x48}, true},
        {"NumLock pressed", true, {0x45}, false},
        {"NumLock repeated while held", true, {0x45}, false},
        {"NumLock let go", false, {0x45}, false},
        {"NumLock pressed again", true, {0x45}, true},
        {"NumLock let go again", false, {0x45}, true},
        {"the grey key with NumLock's code", true, {0x45, true}, true},
        {"a key let go", false, {0x1E}, true},
        {"NumLock pressed a third time", true, {0x45}, false},
    };
    pc::NumLock num_lock;
    EXPECT_TRUE(num_lock.on()) << "at power-on";
    for (const Step& step : steps) {
        if (step.down)
            num_lock.key_down(step.key);
        else
            num_lock.key_up(step.key);
        EXPECT_EQ(num_lock.on(), step.on_after) << step.what;
    }
}

} // namespace
