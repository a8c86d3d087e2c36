#include "platform/sim/sim_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/us_keyboard.h"

namespace sim {

namespace {

// Named keys with a fixed keystroke; an extended key has character code 0.
struct NamedKey {
    std::string_view name;
    pc::Keystroke key;
};

constexpr std::array<NamedKey, 27> NAMED_KEYS{{
    {"Enter", {'\r', pc::SCAN_ENTER}},
    {"Esc", {0x1B, pc::SCAN_ESC}},
    {"Backspace", {'\b', pc::SCAN_BACKSPACE}},
    {"Tab", {'\t', pc::SCAN_TAB}},
    {"Space", {' ', pc::SCAN_SPACE}},
    {"Up", {0x00, pc::SCAN_UP}},
    {"Down", {0x00, pc::SCAN_DOWN}},
    {"Left", {0x00, pc::SCAN_LEFT}},
    {"Right", {0x00, pc::SCAN_RIGHT}},
    {"Home", {0x00, pc::SCAN_HOME}},
    {"End", {0x00, pc::SCAN_END}},
    {"PgUp", {0x00, pc::SCAN_PGUP}},
    {"PgDn", {0x00, pc::SCAN_PGDN}},
    {"Ins", {0x00, pc::SCAN_INS}},
    {"Del", {0x00, pc::SCAN_DEL}},
    {"F1", {0x00, pc::SCAN_F1}},
    {"F2", {0x00, pc::SCAN_F2}},
    {"F3", {0x00, pc::SCAN_F3}},
    {"F4", {0x00, pc::SCAN_F4}},
    {"F5", {0x00, pc::SCAN_F5}},
    {"F6", {0x00, pc::SCAN_F6}},
    {"F7", {0x00, pc::SCAN_F7}},
    {"F8", {0x00, pc::SCAN_F8}},
    {"F9", {0x00, pc::SCAN_F9}},
    {"F10", {0x00, pc::SCAN_F10}},
    {"F11", {0x00, pc::F11_CODE}},
    {"F12", {0x00, pc::F12_CODE}},
}};

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<pc::Keystroke> keystroke_for_char(char ch) {
    if (const std::optional<pc::TypingKey> key = pc::typing_key_for(ch))
        return pc::Keystroke{static_cast<std::uint8_t>(ch), key->scan};
    return std::nullopt;
}

std::optional<pc::Keystroke> key_by_name(const std::string& name, bool keypad_digits) {
    if (name.size() == 1)
        return keystroke_for_char(name[0]);
    for (const NamedKey& key : NAMED_KEYS) {
        if (same_name(key.name, name))
            return key.key;
    }
    if (name.size() == 3 && same_name(name.substr(0, 2), "KP") && name[2] >= '0' &&
        name[2] <= '9') {
        const std::uint8_t scan = pc::keypad_key_for(name[2])->scan;
        if (keypad_digits)
            return pc::Keystroke{static_cast<std::uint8_t>(name[2]), scan};
        if (scan == pc::SCAN_KEYPAD_5)
            return std::nullopt; // the centre key has no editing meaning
        return pc::Keystroke{0, scan};
    }
    return std::nullopt;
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
    return held_key_by_name(name) != HeldKey::NONE || key_by_name(name, true).has_value();
}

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
