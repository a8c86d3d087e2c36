/*
 * Resolves script key names and characters to keys, and turns those into keystrokes through the
 * keystroke translator. A name goes through key_by_name to a ScriptKey, which keystroke_of plays
 * as a press; keystroke_for_char does both steps for one character. The four shift keys take a
 * separate path, through held_key_by_name and shift_bit. No state is kept between calls.
 */
#include "platform/script_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/us_keyboard.h"

namespace pc {

namespace {

constexpr bool GREY = true; // the grey keys beside the keypad, sent with the E0 prefix

// Named keys by their place on the keyboard; the arrows and the editing block are the grey ones.
struct NamedKey {
    std::string_view name;
    PcKey key;
};

// The size must match the entries: a spare element would have an empty name, which an empty script
// name would then match.
constexpr std::array<NamedKey, 27> NAMED_KEYS{{
    {"Enter", {SCAN_ENTER}},     {"Esc", {SCAN_ESC}},         {"Backspace", {SCAN_BACKSPACE}},
    {"Tab", {SCAN_TAB}},         {"Space", {SCAN_SPACE}},     {"Up", {SCAN_UP, GREY}},
    {"Down", {SCAN_DOWN, GREY}}, {"Left", {SCAN_LEFT, GREY}}, {"Right", {SCAN_RIGHT, GREY}},
    {"Home", {SCAN_HOME, GREY}}, {"End", {SCAN_END, GREY}},   {"PgUp", {SCAN_PGUP, GREY}},
    {"PgDn", {SCAN_PGDN, GREY}}, {"Ins", {SCAN_INS, GREY}},   {"Del", {SCAN_DEL, GREY}},
    {"F1", {SCAN_F1}},           {"F2", {SCAN_F2}},           {"F3", {SCAN_F3}},
    {"F4", {SCAN_F4}},           {"F5", {SCAN_F5}},           {"F6", {SCAN_F6}},
    {"F7", {SCAN_F7}},           {"F8", {SCAN_F8}},           {"F9", {SCAN_F9}},
    {"F10", {SCAN_F10}},         {"F11", {SCAN_F11}},         {"F12", {SCAN_F12}},
}};

// Ignores case; names of different lengths never match.
bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts keep negative char values out of tolower, where they are undefined.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<ScriptKey> key_for_char(char ch) {
    if (const std::optional<TypingKey> key = typing_key_for(ch))
        return ScriptKey{{key->scan}, ch};
    return std::nullopt;
}

} // namespace

// One character is taken as typed, case kept, while longer names match in any case: "a" and "A"
// differ, "kp7" and "KP7" do not. The digit test guards the unchecked dereference of
// keypad_key_for. An empty name gives nothing.
std::optional<ScriptKey> key_by_name(const std::string& name) {
    if (name.size() == 1)
        return key_for_char(name[0]);
    // Before the named keys, none of which it can be: a replay steers by these.
    if (name.size() == 3 && same_name(name.substr(0, 2), "KP") && name[2] >= '0' && name[2] <= '9')
        return ScriptKey{{keypad_key_for(name[2])->scan}};
    for (const NamedKey& key : NAMED_KEYS) {
        if (same_name(key.name, name))
            return ScriptKey{key.key, key.key.scan == SCAN_SPACE ? ' ' : '\0'};
    }
    return std::nullopt;
}

std::optional<Keystroke> keystroke_of(const ScriptKey& key, const Modifiers& mods) {
    // A typing key gives its keystroke from the text that follows it, as in the window.
    KeyboardTranslator translator;
    // The press must precede text(); for a typing key its own result is dropped.
    const std::optional<Keystroke> stroke = translator.key_down(key.key, mods);
    // Without the unsigned step, a negative char would become a huge char32_t.
    return key.typed != 0 ? translator.text(char32_t(static_cast<unsigned char>(key.typed)))
                          : stroke;
}

std::optional<Keystroke> keystroke_for_char(char ch) {
    const std::optional<ScriptKey> key = key_for_char(ch);
    // No Shift is passed even for 'A', since the capital travels in typed.
    return key ? keystroke_of(*key, Modifiers{}) : std::nullopt;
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

// Both lookups are needed, as "Ctrl" is not among the named keys.
bool is_key_name(const std::string& name) {
    return held_key_by_name(name) != HeldKey::NONE || key_by_name(name).has_value();
}

std::uint8_t shift_bit(HeldKey key) {
    switch (key) {
    case HeldKey::LEFT_SHIFT:
        return SHIFT_LEFT;
    case HeldKey::RIGHT_SHIFT:
        return SHIFT_RIGHT;
    case HeldKey::CTRL:
        return SHIFT_CTRL;
    case HeldKey::ALT:
        return SHIFT_ALT;
    case HeldKey::NONE:
        break;
    }
    // Zero for NONE, so OR-ing it into a shift state changes nothing.
    return 0;
}

} // namespace pc
