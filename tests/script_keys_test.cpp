// The simulator's key names and typed characters as US keyboard keystrokes.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/script_keys.h"

namespace {

// The keystroke of a key name with only NumLock as given (no Shift held).
std::optional<pc::Keystroke> keystroke(const std::string& name, bool num_lock) {
    const std::optional<pc::ScriptKey> key = pc::key_by_name(name);
    // An unknown name and a key that gives no keystroke both come back empty, so a test that must
    // tell them apart also asks pc::is_key_name.
    return key ? pc::keystroke_of(*key, {.num_lock = num_lock}) : std::nullopt;
}

// One row of the name table; ascii 0 means the key gives no character and the scan code alone
// tells it.
struct NamedCase {
    const char* name;
    bool num_lock;
    int ascii;
    int scan;
};

TEST(SimKeys, NamesGiveBiosKeystrokes) {
    // KP0 shows what NumLock changes: scan code 0x52 stays, but the character is '0' with it on
    // and 0 with it off, the same keystroke as Ins. A letter's name carries its own case without
    // Shift, so Q gives 'Q', while enter works like Enter.
    const NamedCase cases[] = {
        {"Enter", true, 0x0D, 0x1C}, {"Esc", true, 0x1B, 0x01},   {"Backspace", true, 0x08, 0x0E},
        {"Tab", true, 0x09, 0x0F},   {"Space", true, 0x20, 0x39}, {"Up", true, 0, 0x48},
        {"Down", true, 0, 0x50},     {"Left", true, 0, 0x4B},     {"Right", true, 0, 0x4D},
        {"Home", true, 0, 0x47},     {"End", true, 0, 0x4F},      {"PgUp", true, 0, 0x49},
        {"PgDn", true, 0, 0x51},     {"Ins", true, 0, 0x52},      {"Del", true, 0, 0x53},
        {"F1", true, 0, 0x3B},       {"F10", true, 0, 0x44},      {"F12", true, 0, 0x86},
        {"enter", true, 0x0D, 0x1C}, {"KP0", true, '0', 0x52},    {"KP1", true, '1', 0x4F},
        {"KP5", true, '5', 0x4C},    {"KP9", true, '9', 0x49},    {"KP8", false, 0, 0x48},
        {"KP0", false, 0, 0x52},     {"a", true, 'a', 0x1E},      {"Q", true, 'Q', 0x10},
        {"1", true, '1', 0x02},      {"#", true, '#', 0x04},
    };
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.num_lock ? " NumLock on" : " NumLock off"));
        auto key = keystroke(c.name, c.num_lock);
        // A missing keystroke ends the test here, before the dereferences below; the rows after it
        // are then not tried.
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->ascii, c.ascii);
        EXPECT_EQ(key->scan, c.scan);
    }
}

TEST(SimKeys, AHeldShiftGivesTheShiftedKeystrokesOfThePc) {
    struct Case {
        const char* name;
        bool num_lock;
        int ascii;
        int scan;
    };
    // Shift moves the function keys to other scan codes (F1 from 0x3B to 0x54, F12 from 0x86 to
    // 0x88) and takes Tab's character away. Enter, Esc and Up stay as they were, KP8 still follows
    // NumLock, and a is still 'a'.
    const Case cases[] = {
        {"Tab", true, 0, 0x0F},    {"F1", true, 0, 0x54},    {"F10", true, 0, 0x5D},
        {"F11", true, 0, 0x87},    {"F12", true, 0, 0x88},   {"Enter", true, 0x0D, 0x1C},
        {"Esc", true, 0x1B, 0x01}, {"Up", true, 0, 0x48},    {"KP8", false, 0, 0x48},
        {"KP8", true, '8', 0x48},  {"KP5", true, '5', 0x4C}, {"a", true, 'a', 0x1E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Shift and ") + c.name +
                     (c.num_lock ? " NumLock on" : " NumLock off"));
        // The name is dereferenced unchecked, so a new row needs a name that key_by_name knows.
        const std::optional<pc::Keystroke> key =
            pc::keystroke_of(*pc::key_by_name(c.name), {.shift = true, .num_lock = c.num_lock});
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->ascii, c.ascii);
        EXPECT_EQ(key->scan, c.scan);
    }
}

TEST(SimKeys, KeypadCentreWithoutDigitsGivesNoKeystroke) {
    EXPECT_FALSE(keystroke("KP5", false).has_value());
    EXPECT_TRUE(pc::is_key_name("KP5"));
}

TEST(SimKeys, UnknownNamesAreNoKeys) {
    // Near misses on both sides of the valid ranges, such as F0 and F13, and two held keys, which
    // key_by_name leaves to held_key_by_name.
    for (const char* name : {"", "Enterr", "KP", "KP10", "F13", "F0", "LShift", "\t", "Ctrl"}) {
        SCOPED_TRACE(std::string("name [") + name + "]");
        EXPECT_FALSE(pc::key_by_name(name).has_value());
    }
    EXPECT_TRUE(pc::is_key_name("LShift"));
    EXPECT_TRUE(pc::is_key_name("Alt"));
    EXPECT_FALSE(pc::is_key_name("Shift"));
}

TEST(SimKeys, TypedCharactersTakeTheirKeysScanCode) {
    struct CharCase {
        char ch;
        int scan;
    };
    // Both characters of a key share its scan code: '0' and ')' give 0x0B and differ in ascii
    // alone.
    const CharCase cases[] = {
        {'a', 0x1E}, {'A', 0x1E}, {'z', 0x2C}, {'Z', 0x2C}, {'0', 0x0B}, {')', 0x0B},
        {'!', 0x02}, {'@', 0x03}, {'~', 0x29}, {'`', 0x29}, {'"', 0x28}, {'\'', 0x28},
        {'?', 0x35}, {'|', 0x2B}, {'_', 0x0C}, {'+', 0x0D}, {' ', 0x39}, {'{', 0x1A},
        {'<', 0x33}, {'>', 0x34}, {':', 0x27}, {'}', 0x1B}, {'m', 0x32}, {'P', 0x19},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(std::string("character ") + c.ch);
        auto key = pc::keystroke_for_char(c.ch);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->ascii, static_cast<unsigned char>(c.ch));
        EXPECT_EQ(key->scan, c.scan);
    }
    // Covers 0x21 to 0x7E; the space is in the table above. Tab has a keystroke by name but none
    // as a typed character.
    for (char ch = 0x21; ch < 0x7F; ++ch)
        EXPECT_TRUE(pc::keystroke_for_char(ch).has_value()) << "character " << ch;
    EXPECT_FALSE(pc::keystroke_for_char('\t').has_value());
    EXPECT_FALSE(pc::keystroke_for_char('\x7F').has_value());
}

// Each held key has a bit of its own, so states combine by adding: Ctrl and Alt together are 0x0C.
TEST(SimKeys, HeldKeysAreShiftStateBits) {
    EXPECT_EQ(pc::shift_bit(pc::held_key_by_name("RShift")), 0x01);
    EXPECT_EQ(pc::shift_bit(pc::held_key_by_name("LShift")), 0x02);
    EXPECT_EQ(pc::shift_bit(pc::held_key_by_name("Ctrl")), 0x04);
    EXPECT_EQ(pc::shift_bit(pc::held_key_by_name("Alt")), 0x08);
    EXPECT_EQ(pc::held_key_by_name("x"), pc::HeldKey::NONE);
}

} // namespace
