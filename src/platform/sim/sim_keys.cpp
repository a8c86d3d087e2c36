/*
 * Turns key names and characters into keystrokes, keeping no state between calls. A name or
 * character first becomes a ScriptKey, a key together with the character it types (0 for none),
 * and keystroke_of then passes it through a keyboard translator with the modifiers. Shift keys
 * that are held take a separate path, from name to HeldKey to a bit.
 */
#include "platform/sim/sim_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/us_keyboard.h"

namespace sim {

namespace {

constexpr bool GREY = true; // the grey keys beside the keypad, sent with the E0 prefix

// Named keys by their place on the keyboard; the arrows and the editing block are the grey ones.
struct NamedKey {
    std::string_view name;
    pc::PcKey key;
};

// The size must match the list: a spare element would have an empty name, which an empty string
// would then match.
constexpr std::array<NamedKey, 27> NAMED_KEYS{{
    {"Enter", {pc::SCAN_ENTER}},
    {"Esc", {pc::SCAN_ESC}},
    {"Backspace", {pc::SCAN_BACKSPACE}},
    {"Tab", {pc::SCAN_TAB}},
    {"Space", {pc::SCAN_SPACE}},
    {"Up", {pc::SCAN_UP, GREY}},
    {"Down", {pc::SCAN_DOWN, GREY}},
    {"Left", {pc::SCAN_LEFT, GREY}},
    {"Right", {pc::SCAN_RIGHT, GREY}},
    {"Home", {pc::SCAN_HOME, GREY}},
    {"End", {pc::SCAN_END, GREY}},
    {"PgUp", {pc::SCAN_PGUP, GREY}},
    {"PgDn", {pc::SCAN_PGDN, GREY}},
    {"Ins", {pc::SCAN_INS, GREY}},
    {"Del", {pc::SCAN_DEL, GREY}},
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
    {"F11", {pc::SCAN_F11}},
    {"F12", {pc::SCAN_F12}},
}};

// The four-iterator std::equal compares lengths too, so "F1" does not match "F10". The casts
// matter because std::tolower is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<ScriptKey> key_for_char(char ch) {
    if (const std::optional<pc::TypingKey> key = pc::typing_key_for(ch))
        return ScriptKey{{key->scan}, ch};
    return std::nullopt;
}

} // namespace

std::optional<ScriptKey> key_by_name(const std::string& name) {
    // Single characters skip the table and its case-blind comparison, so "a" and "A" stay
    // different.
    if (name.size() == 1)
        return key_for_char(name[0]);
    for (const NamedKey& key : NAMED_KEYS) {
        // Space carries a character, so it goes through the translator's text like a typed one;
        // the other named keys carry 0.
        if (same_name(key.name, name))
            return ScriptKey{key.key, key.key.scan == pc::SCAN_SPACE ? ' ' : '\0'};
    }
    // Built without GREY, unlike the arrows and editing keys above. The result of keypad_key_for
    // is dereferenced unchecked, so it must know all ten digits.
    if (name.size() == 3 && same_name(name.substr(0, 2), "KP") && name[2] >= '0' && name[2] <= '9')
        return ScriptKey{{pc::keypad_key_for(name[2])->scan}};
    return std::nullopt;
}

std::optional<pc::Keystroke> keystroke_of(const ScriptKey& key, const pc::Modifiers& mods) {
    // A typing key gives its keystroke from the text that follows it, as in the window.
    pc::KeyboardTranslator translator;
    // key_down has to come before text, even when its own result is dropped for a typing key.
    const std::optional<pc::Keystroke> stroke = translator.key_down(key.key, mods);
    // Through unsigned char, a negative char becomes a code from 128 to 255 instead of a huge
    // char32_t.
    return key.typed != 0 ? translator.text(char32_t(static_cast<unsigned char>(key.typed)))
                          : stroke;
}

std::optional<pc::Keystroke> keystroke_for_char(char ch) {
    const std::optional<ScriptKey> key = key_for_char(ch);
    return key ? keystroke_of(*key, pc::Modifiers{}) : std::nullopt;
}

HeldKey held_key_by_name(const std::string& name) {
    if (same_name(name, "LShift"))
        return HeldKey::LEFT_SHIFT;
    if (same_name(name, "RShift"))
        return HeldKey::RIGHT_SHIFT;
    if (same_name(name, "Ctrl"))
        return HeldKey::CTRL;
    if (same_name(name, "Alt"))
        return HeldKey::ALT;
    return HeldKey::NONE;
}

bool is_key_name(const std::string& name) {
    return held_key_by_name(name) != HeldKey::NONE || key_by_name(name).has_value();
}

// NONE gives 0, which changes nothing when combined into a shift state with OR.
std::uint8_t shift_bit(HeldKey key) {
    switch (key) {
    case HeldKey::LEFT_SHIFT:
        return pc::SHIFT_LEFT;
    case HeldKey::RIGHT_SHIFT:
        return pc::SHIFT_RIGHT;
    case HeldKey::CTRL:
        return pc::SHIFT_CTRL;
    case HeldKey::ALT:
        return pc::SHIFT_ALT;
    case HeldKey::NONE:
        break;
    }
    return 0;
}

} // namespace sim
