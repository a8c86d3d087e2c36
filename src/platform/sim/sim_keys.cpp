#include "platform/sim/sim_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace sim {

namespace {

// One key of the main block: its scan code, and the characters without and with Shift.
struct MainKey {
    std::uint8_t scan;
    char plain;
    char shifted;
};

constexpr std::array<MainKey, 48> MAIN_KEYS{{
    {0x29, '`', '~'},  {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},
    {0x06, '5', '%'},  {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('},
    {0x0B, '0', ')'},  {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},
    {0x12, 'e', 'E'},  {0x13, 'r', 'R'},  {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x2B, '\\', '|'}, {0x1E, 'a', 'A'},  {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},  {0x23, 'h', 'H'},  {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'},
    {0x27, ';', ':'},  {0x28, '\'', '"'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', ' '},
}};

// Named keys with a fixed keystroke; an extended key has character code 0.
struct NamedKey {
    std::string_view name;
    pc::Keystroke key;
};

constexpr std::array<NamedKey, 27> NAMED_KEYS{{
    {"Enter", {0x0D, 0x1C}}, {"Esc", {0x1B, 0x01}},   {"Backspace", {0x08, 0x0E}},
    {"Tab", {0x09, 0x0F}},   {"Space", {0x20, 0x39}}, {"Up", {0x00, 0x48}},
    {"Down", {0x00, 0x50}},  {"Left", {0x00, 0x4B}},  {"Right", {0x00, 0x4D}},
    {"Home", {0x00, 0x47}},  {"End", {0x00, 0x4F}},   {"PgUp", {0x00, 0x49}},
    {"PgDn", {0x00, 0x51}},  {"Ins", {0x00, 0x52}},   {"Del", {0x00, 0x53}},
    {"F1", {0x00, 0x3B}},    {"F2", {0x00, 0x3C}},    {"F3", {0x00, 0x3D}},
    {"F4", {0x00, 0x3E}},    {"F5", {0x00, 0x3F}},    {"F6", {0x00, 0x40}},
    {"F7", {0x00, 0x41}},    {"F8", {0x00, 0x42}},    {"F9", {0x00, 0x43}},
    {"F10", {0x00, 0x44}},   {"F11", {0x00, 0x85}},   {"F12", {0x00, 0x86}},
}};

// Scan codes of the keypad digits 0..9: the keys that double as Ins, End, Down, PgDn, Left,
// the centre key, Right, Home, Up and PgUp.
constexpr std::array<std::uint8_t, 10> KEYPAD_SCANS{0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                    0x4C, 0x4D, 0x47, 0x48, 0x49};
// The keypad's centre key, which has no editing meaning.
constexpr int KEYPAD_CENTRE_DIGIT = 5;

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<pc::Keystroke> keystroke_for_char(char ch) {
    for (const MainKey& key : MAIN_KEYS) {
        if (key.plain == ch || key.shifted == ch)
            return pc::Keystroke{static_cast<std::uint8_t>(ch), key.scan};
    }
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
        int digit = name[2] - '0';
        if (keypad_digits)
            return pc::Keystroke{static_cast<std::uint8_t>(name[2]), KEYPAD_SCANS[digit]};
        if (digit == KEYPAD_CENTRE_DIGIT)
            return std::nullopt;
        return pc::Keystroke{0, KEYPAD_SCANS[digit]};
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
