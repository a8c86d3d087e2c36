/*
 * Turns key presses and the host's text into the pairs of character and scan code that a PC BIOS
 * would deliver. key_down must see a press before text sees the characters it produced: it either
 * makes the keystroke itself, or leaves a plain typing key to text so that the host's layout
 * decides the character. The two share the last scan code and a flag saying whether that press is
 * already dealt with. The tables describe the US layout and serve both paths.
 */
#include "platform/sdl/key_translation.h"

#include <array>

namespace sdl {
namespace {

using pc::Keystroke;

// Scan codes of the keys the translation treats one by one.
constexpr std::uint8_t SCAN_ESC = 0x01;
constexpr std::uint8_t SCAN_BACKSPACE = 0x0E;
constexpr std::uint8_t SCAN_TAB = 0x0F;
constexpr std::uint8_t SCAN_ENTER = 0x1C;
constexpr std::uint8_t SCAN_SLASH = 0x35;
constexpr std::uint8_t SCAN_KEYPAD_STAR = 0x37;
constexpr std::uint8_t SCAN_F1 = 0x3B;
constexpr std::uint8_t SCAN_F10 = 0x44;
constexpr std::uint8_t SCAN_KEYPAD_MINUS = 0x4A;
constexpr std::uint8_t SCAN_KEYPAD_5 = 0x4C;
constexpr std::uint8_t SCAN_KEYPAD_PLUS = 0x4E;
constexpr std::uint8_t SCAN_INSERT = 0x52;
// Does not follow on from F10 at 0x44, so F11 and F12 need an index of their own in function_key.
constexpr std::uint8_t SCAN_F11 = 0x57;
constexpr std::uint8_t SCAN_F12 = 0x58;
// The digit row runs from 1 to 9 and then 0, so 0 has the highest scan code and a range test from
// here to SCAN_DIGIT_0 covers all ten.
constexpr std::uint8_t SCAN_DIGIT_1 = 0x02;
constexpr std::uint8_t SCAN_DIGIT_0 = 0x0B;
constexpr std::uint8_t SCAN_MINUS = 0x0C;
constexpr std::uint8_t SCAN_EQUALS = 0x0D;

// Extended codes the BIOS gives for shifted function keys and Alt digits.
constexpr std::uint8_t SHIFT_F1_CODE = 0x54;
constexpr std::uint8_t CTRL_F1_CODE = 0x5E;
constexpr std::uint8_t ALT_F1_CODE = 0x68;
constexpr std::uint8_t F11_CODE = 0x85; // F12 0x86; Shift 0x87, Ctrl 0x89, Alt 0x8B for F11
constexpr std::uint8_t ALT_DIGIT_1_CODE = 0x78;
constexpr std::uint8_t ALT_MINUS_CODE = 0x82;
constexpr std::uint8_t ALT_EQUALS_CODE = 0x83;

constexpr char ASCII_ESC = 27;
constexpr char ASCII_DEL = 127;

// The typing keys of the US layout: scan code, character, character with Shift.
struct TypingKey {
    std::uint8_t scan;
    char base;
    char shifted;
};
constexpr std::array<TypingKey, 48> US_TYPING_KEYS{{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
}};

// Keypad keys: scan code, character with NumLock, extended code with Ctrl (0: none).
struct KeypadKey {
    std::uint8_t scan;
    char numeric;
    // Used for the grey editing keys as well, since they are looked up in this table by the same
    // scan codes.
    std::uint8_t ctrl_code;
};
constexpr std::array<KeypadKey, 11> KEYPAD_KEYS{{
    {0x47, '7', 0x77}, // Home
    {0x48, '8', 0},    // Up
    {0x49, '9', 0x84}, // PgUp
    {0x4B, '4', 0x73}, // Left
    {0x4C, '5', 0},
    {0x4D, '6', 0x74}, // Right
    {0x4F, '1', 0x75}, // End
    {0x50, '2', 0},    // Down
    {0x51, '3', 0x76}, // PgDn
    {0x52, '0', 0},    // Ins
    {0x53, '.', 0},    // Del
}};

// Ctrl with a typing key that has a control character: scan code, character.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 7> CTRL_PUNCTUATION{{
    {0x1A, 0x1B},
    {0x1B, 0x1D},
    {0x2B, 0x1C},
    {0x0C, 0x1F},
    {0x07, 0x1E},
    {0x03, 0x00},
    {0x39, 0x20},
}};

const TypingKey* typing_key(std::uint8_t scan) {
    for (const TypingKey& key : US_TYPING_KEYS) {
        if (key.scan == scan) {
            return &key;
        }
    }
    return nullptr;
}

const KeypadKey* keypad_key(std::uint8_t scan) {
    for (const KeypadKey& key : KEYPAD_KEYS) {
        if (key.scan == scan) {
            return &key;
        }
    }
    return nullptr;
}

// Finds the US key that types a character, shifted or not: 'a' and 'A' both give 0x1E. No row has
// scan code 0, so 0 can stand for a character the US layout lacks.
std::uint8_t us_scan_of(std::uint8_t ch) {
    for (const TypingKey& key : US_TYPING_KEYS) {
        if (std::uint8_t(key.base) == ch || std::uint8_t(key.shifted) == ch) {
            return key.scan;
        }
    }
    return 0;
}

bool is_letter_key(const TypingKey& key) {
    return key.base >= 'a' && key.base <= 'z';
}

// Character 0 marks a keystroke without a character; the code then takes the scan code's place.
std::optional<Keystroke> extended(std::uint8_t code) {
    return Keystroke{0, code};
}

// Expects F1 to F12 only, as key_down ensures. Alt outranks Ctrl, and Ctrl outranks Shift. Ctrl+F3
// gives 0x5E + 2 = 0x60; Alt+F12 gives 0x85 + 6 + 1 = 0x8C.
std::optional<Keystroke> function_key(std::uint8_t scan, const Modifiers& mods) {
    const bool f11_or_f12 = scan == SCAN_F11 || scan == SCAN_F12;
    const std::uint8_t index =
        f11_or_f12 ? std::uint8_t(scan - SCAN_F11) : std::uint8_t(scan - SCAN_F1);
    if (f11_or_f12) {
        const int step = mods.alt ? 6 : mods.ctrl ? 4 : mods.shift ? 2 : 0;
        return extended(std::uint8_t(F11_CODE + step + index));
    }
    const std::uint8_t first = mods.alt     ? ALT_F1_CODE
                               : mods.ctrl  ? CTRL_F1_CODE
                               : mods.shift ? SHIFT_F1_CODE
                                            : SCAN_F1;
    return extended(std::uint8_t(first + index));
}

// The keypad's digit keys and the grey editing keys share scan codes; the grey ones never type.
std::optional<Keystroke> keypad(const KeypadKey& key, bool grey, const Modifiers& mods) {
    if (mods.alt) {
        return std::nullopt;
    }
    if (mods.ctrl) {
        return key.ctrl_code != 0 ? extended(key.ctrl_code) : std::nullopt;
    }
    // Shift reverses NumLock: with NumLock alone, key 0x47 types '7'; with both or neither it
    // falls through to Home, character 0 with code 0x47.
    if (!grey && mods.num_lock != mods.shift) {
        return Keystroke{std::uint8_t(key.numeric), key.scan};
    }
    // The middle key has no cursor function, so it yields nothing when it does not type its digit.
    if (key.scan == SCAN_KEYPAD_5) {
        return std::nullopt;
    }
    return extended(key.scan);
}

// Call only with Ctrl or Alt held: without Alt, Ctrl is taken for granted. With both held, Alt
// decides.
std::optional<Keystroke> typing_with_ctrl_or_alt(const TypingKey& key, const Modifiers& mods) {
    if (mods.alt) {
        if (is_letter_key(key)) {
            return extended(key.scan);
        }
        if (key.scan >= SCAN_DIGIT_1 && key.scan <= SCAN_DIGIT_0) {
            // Alt+1 gives 0x78 and Alt+0 gives 0x78 + 0x0B - 0x02 = 0x81, just below the code for
            // Alt+minus.
            return extended(std::uint8_t(ALT_DIGIT_1_CODE + key.scan - SCAN_DIGIT_1));
        }
        if (key.scan == SCAN_MINUS) {
            return extended(ALT_MINUS_CODE);
        }
        if (key.scan == SCAN_EQUALS) {
            return extended(ALT_EQUALS_CODE);
        }
        return std::nullopt;
    }
    if (is_letter_key(key)) {
        // Letters map to control characters 1 to 26: Ctrl+C gives 'c' - 'a' + 1 = 3 with scan code
        // 0x2E.
        return Keystroke{std::uint8_t(key.base - 'a' + 1), key.scan};
    }
    for (const auto& [scan, ch] : CTRL_PUNCTUATION) {
        if (scan == key.scan) {
            return Keystroke{ch, key.scan};
        }
    }
    return std::nullopt;
}

} // namespace

// Left and right Ctrl share one bit, as do the two Alt keys, while each Shift key has its own.
std::uint8_t shift_state_byte(const HeldKeys& held) {
    std::uint8_t bits = 0;
    const auto set = [&bits](bool on, std::uint8_t bit) {
        if (on) {
            bits = std::uint8_t(bits | bit);
        }
    };
    set(held.right_shift, pc::SHIFT_RIGHT);
    set(held.left_shift, pc::SHIFT_LEFT);
    set(held.left_ctrl || held.right_ctrl, pc::SHIFT_CTRL);
    set(held.left_alt || held.right_alt, pc::SHIFT_ALT);
    set(held.scroll_lock, pc::SHIFT_SCROLL_LOCK);
    set(held.num_lock, pc::SHIFT_NUM_LOCK);
    set(held.caps_lock, pc::SHIFT_CAPS_LOCK);
    set(held.insert, pc::SHIFT_INSERT);
    return bits;
}

std::optional<Keystroke> KeyboardTranslator::key_down(PcKey key, const Modifiers& mods) {
    const KeypadKey* pad = keypad_key(key.scan);
    // An extended key is never a typing key: with the prefix, 0x35 is the keypad's slash, which is
    // translated here and does not wait for text.
    const TypingKey* typing = key.extended ? nullptr : typing_key(key.scan);
    const bool handled_here = pad != nullptr || typing != nullptr || key.scan == SCAN_ESC ||
                              key.scan == SCAN_BACKSPACE || key.scan == SCAN_TAB ||
                              key.scan == SCAN_ENTER || (key.extended && key.scan == SCAN_SLASH) ||
                              key.scan == SCAN_KEYPAD_STAR || key.scan == SCAN_KEYPAD_MINUS ||
                              key.scan == SCAN_KEYPAD_PLUS ||
                              (key.scan >= SCAN_F1 && key.scan <= SCAN_F10) ||
                              key.scan == SCAN_F11 || key.scan == SCAN_F12;
    if (!handled_here) {
        return std::nullopt; // Shift, Ctrl, Alt and the locks make no keystroke
    }
    // Set only for handled keys, so pressing Shift or a lock leaves the previous key's scan code
    // and flag as they were.
    typed_scan_ = key.scan;
    // Assumes the press is dealt with here, even when it yields no keystroke; otherwise a keypad
    // digit would arrive a second time as host text.
    text_taken_ = true;
    std::optional<Keystroke> stroke;
    if (pad != nullptr) {
        stroke = keypad(*pad, key.extended, mods);
        // Insert toggles only when the key acts as Ins: typing 0 has a character, and Ctrl or Alt
        // with it gives no keystroke.
        if (stroke && stroke->ascii == 0 && stroke->scan == SCAN_INSERT) {
            insert_on_ = !insert_on_;
        }
    } else if (typing != nullptr) {
        // AltGr is tested first because hosts may report it as Ctrl with Alt, and its characters
        // must still come from the host's layout.
        if (mods.altgr || (!mods.ctrl && !mods.alt)) {
            text_taken_ = false; // the host's text input brings the character
        } else {
            stroke = typing_with_ctrl_or_alt(*typing, mods);
        }
    } else if (key.scan == SCAN_SLASH || key.scan == SCAN_KEYPAD_STAR ||
               key.scan == SCAN_KEYPAD_MINUS || key.scan == SCAN_KEYPAD_PLUS) {
        const char ch = key.scan == SCAN_SLASH          ? '/'
                        : key.scan == SCAN_KEYPAD_STAR  ? '*'
                        : key.scan == SCAN_KEYPAD_MINUS ? '-'
                                                        : '+';
        if (!mods.ctrl && !mods.alt) {
            stroke = Keystroke{std::uint8_t(ch), key.scan};
        }
    } else if (key.scan == SCAN_ESC) {
        stroke = Keystroke{ASCII_ESC, key.scan};
    } else if (key.scan == SCAN_BACKSPACE) {
        if (!mods.alt) {
            stroke = Keystroke{std::uint8_t(mods.ctrl ? ASCII_DEL : '\b'), key.scan};
        }
    } else if (key.scan == SCAN_TAB) {
        if (!mods.ctrl && !mods.alt) {
            // Shift+Tab has no character, so it goes out as character 0 with code 0x0F.
            stroke = mods.shift ? extended(key.scan) : Keystroke{'\t', key.scan};
        }
    } else if (key.scan == SCAN_ENTER) {
        if (!mods.alt) {
            stroke = Keystroke{std::uint8_t(mods.ctrl ? '\n' : '\r'), key.scan};
        }
    } else {
        // Only F1 to F12 reach this branch; every other handled key was caught above.
        stroke = function_key(key.scan, mods);
    }
    return stroke;
}

// Relies on the flag and scan code left by the latest key_down, so several characters from one
// press all get through.
std::optional<Keystroke> KeyboardTranslator::text(char32_t code_point) {
    if (text_taken_) {
        return std::nullopt;
    }
    const std::optional<std::uint8_t> ch = cp437_from_unicode(code_point);
    // Drops characters that code page 437 lacks, and control characters, which key_down makes
    // itself.
    if (!ch || *ch < std::uint8_t(' ') || *ch == std::uint8_t(ASCII_DEL)) {
        return std::nullopt;
    }
    const std::uint8_t us_scan = us_scan_of(*ch);
    // Prefers the scan code the character has on a US keyboard: an 'a' typed at the US q position
    // gets 0x1E, not 0x10. A character the US layout lacks, such as é (0x82), keeps the scan code
    // of the key pressed.
    return Keystroke{*ch, us_scan != 0 ? us_scan : typed_scan_};
}

} // namespace sdl
