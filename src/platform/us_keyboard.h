// The US PC keyboard: the scan codes (set 1) of its keys and the characters its typing keys type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pc {

// Scan codes of the named keys. The keypad's digit keys share theirs with the grey editing keys
// (keypad 7 is Home), which the keyboard sends with an E0 prefix.
constexpr std::uint8_t SCAN_ESC = 0x01;
constexpr std::uint8_t SCAN_BACKSPACE = 0x0E;
constexpr std::uint8_t SCAN_TAB = 0x0F;
constexpr std::uint8_t SCAN_ENTER = 0x1C;
constexpr std::uint8_t SCAN_CTRL = 0x1D; // right Ctrl: the same with E0
constexpr std::uint8_t SCAN_LEFT_SHIFT = 0x2A;
constexpr std::uint8_t SCAN_RIGHT_SHIFT = 0x36;
constexpr std::uint8_t SCAN_KEYPAD_STAR = 0x37;
constexpr std::uint8_t SCAN_ALT = 0x38; // right Alt: the same with E0
constexpr std::uint8_t SCAN_SPACE = 0x39;
constexpr std::uint8_t SCAN_CAPS_LOCK = 0x3A;
constexpr std::uint8_t SCAN_F1 = 0x3B;
constexpr std::uint8_t SCAN_F2 = 0x3C;
constexpr std::uint8_t SCAN_F3 = 0x3D;
constexpr std::uint8_t SCAN_F4 = 0x3E;
constexpr std::uint8_t SCAN_F5 = 0x3F;
constexpr std::uint8_t SCAN_F6 = 0x40;
constexpr std::uint8_t SCAN_F7 = 0x41;
constexpr std::uint8_t SCAN_F8 = 0x42;
constexpr std::uint8_t SCAN_F9 = 0x43;
constexpr std::uint8_t SCAN_F10 = 0x44;
constexpr std::uint8_t SCAN_NUM_LOCK = 0x45;
constexpr std::uint8_t SCAN_SCROLL_LOCK = 0x46;
constexpr std::uint8_t SCAN_HOME = 0x47;
constexpr std::uint8_t SCAN_UP = 0x48;
constexpr std::uint8_t SCAN_PGUP = 0x49;
constexpr std::uint8_t SCAN_KEYPAD_MINUS = 0x4A;
constexpr std::uint8_t SCAN_LEFT = 0x4B;
constexpr std::uint8_t SCAN_KEYPAD_5 = 0x4C;
constexpr std::uint8_t SCAN_RIGHT = 0x4D;
constexpr std::uint8_t SCAN_KEYPAD_PLUS = 0x4E;
constexpr std::uint8_t SCAN_END = 0x4F;
constexpr std::uint8_t SCAN_DOWN = 0x50;
constexpr std::uint8_t SCAN_PGDN = 0x51;
constexpr std::uint8_t SCAN_INS = 0x52;
constexpr std::uint8_t SCAN_DEL = 0x53;
constexpr std::uint8_t SCAN_EXTRA_KEY = 0x56; // the 102-key keyboard's key beside left Shift
constexpr std::uint8_t SCAN_F11 = 0x57;
constexpr std::uint8_t SCAN_F12 = 0x58;

// F11 and F12 came after the BIOS's first codes: it reports them by these, not their scan codes.
constexpr std::uint8_t F11_CODE = 0x85;
constexpr std::uint8_t F12_CODE = 0x86;

// A typing key: its scan code and its characters without and with Shift.
struct TypingKey {
    std::uint8_t scan;
    char plain;
    char shifted;
};

constexpr std::array<TypingKey, 48> US_TYPING_KEYS{{
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'},
    {0x06, '5', '%'},  {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'},
    {0x0A, '9', '('},  {0x0B, '0', ')'}, {0x0C, '-', '_'},  {0x0D, '=', '+'},
    {0x10, 'q', 'Q'},  {0x11, 'w', 'W'}, {0x12, 'e', 'E'},  {0x13, 'r', 'R'},
    {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'},  {0x1B, ']', '}'},
    {0x1E, 'a', 'A'},  {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},  {0x23, 'h', 'H'}, {0x24, 'j', 'J'},  {0x25, 'k', 'K'},
    {0x26, 'l', 'L'},  {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'}, {0x31, 'n', 'N'},  {0x32, 'm', 'M'},
    {0x33, ',', '<'},  {0x34, '.', '>'}, {0x35, '/', '?'},  {SCAN_SPACE, ' ', ' '},
}};

// A key of the keypad's digit block: its scan code and the character it types with NumLock.
struct KeypadKey {
    std::uint8_t scan;
    char numeric;
};

constexpr std::array<KeypadKey, 11> KEYPAD_KEYS{{
    {SCAN_INS, '0'},
    {SCAN_END, '1'},
    {SCAN_DOWN, '2'},
    {SCAN_PGDN, '3'},
    {SCAN_LEFT, '4'},
    {SCAN_KEYPAD_5, '5'},
    {SCAN_RIGHT, '6'},
    {SCAN_HOME, '7'},
    {SCAN_UP, '8'},
    {SCAN_PGUP, '9'},
    {SCAN_DEL, '.'},
}};

// The first key of keys that matches; none when none does.
template <typename Key, std::size_t N, typename Matches>
constexpr std::optional<Key> first_key(const std::array<Key, N>& keys, Matches matches) {
    for (const Key& key : keys) {
        if (matches(key)) {
            return key;
        }
    }
    return std::nullopt;
}

// The typing key with this scan code; none for any other key.
constexpr std::optional<TypingKey> typing_key_at(std::uint8_t scan) {
    return first_key(US_TYPING_KEYS, [scan](const TypingKey& key) { return key.scan == scan; });
}

// The typing key that types ch, with or without Shift; none when no key types it.
constexpr std::optional<TypingKey> typing_key_for(char ch) {
    return first_key(US_TYPING_KEYS,
                     [ch](const TypingKey& key) { return key.plain == ch || key.shifted == ch; });
}

// The keypad key with this scan code; none for any other key.
constexpr std::optional<KeypadKey> keypad_key_at(std::uint8_t scan) {
    return first_key(KEYPAD_KEYS, [scan](const KeypadKey& key) { return key.scan == scan; });
}

// The keypad key that types numeric with NumLock; none for any other character.
constexpr std::optional<KeypadKey> keypad_key_for(char numeric) {
    return first_key(KEYPAD_KEYS,
                     [numeric](const KeypadKey& key) { return key.numeric == numeric; });
}

// The scan code of the typing key with this plain character, and of the keypad key that types
// numeric with NumLock; for characters of the tables only (a compile-time error otherwise).
constexpr std::uint8_t typing_scan(char plain) {
    return typing_key_for(plain)->scan;
}
constexpr std::uint8_t keypad_scan(char numeric) {
    return keypad_key_for(numeric)->scan;
}

} // namespace pc
