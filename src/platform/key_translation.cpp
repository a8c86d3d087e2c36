/*
 * Turns a key position plus modifiers into the BIOS keystroke it gives, or into nothing.
 * KeyboardTranslator::key_down sorts a key into keypad, character, editing or function key and
 * either builds the keystroke at once or leaves it to the text that follows. That choice is kept
 * in text_taken_, which text() checks, so a backend must pass a key-down before the text it
 * produced. NumLock and modifiers_of supply the modifiers for this, while shift_state_byte builds
 * the separate status byte from the same held keys.
 */
#include "platform/key_translation.h"

#include <array>

#include "platform/codepage437.h"
#include "platform/us_keyboard.h"

namespace pc {
namespace {

// Typing keys the translation treats one by one.
constexpr std::uint8_t SCAN_SLASH = typing_key_for('/')->scan;
constexpr std::uint8_t SCAN_DIGIT_1 = typing_key_for('1')->scan;
constexpr std::uint8_t SCAN_DIGIT_0 = typing_key_for('0')->scan;
constexpr std::uint8_t SCAN_MINUS = typing_key_for('-')->scan;
constexpr std::uint8_t SCAN_EQUALS = typing_key_for('=')->scan;

// Extended codes the BIOS gives for shifted function keys and Alt digits.
constexpr std::uint8_t SHIFT_F1_CODE = 0x54;
// Each block covers F1 to F10, so Ctrl+F10 is 0x67 and the Alt block starts right after it.
constexpr std::uint8_t CTRL_F1_CODE = 0x5E;
constexpr std::uint8_t ALT_F1_CODE = 0x68;
constexpr std::uint8_t ALT_DIGIT_1_CODE = 0x78;
constexpr std::uint8_t ALT_MINUS_CODE = 0x82;
constexpr std::uint8_t ALT_EQUALS_CODE = 0x83;

constexpr char ASCII_ESC = 27;
constexpr char ASCII_DEL = 127;

// Ctrl with a keypad key that has an extended code: scan code, code.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 6> CTRL_KEYPAD_CODES{{
    {SCAN_HOME, 0x77},
    {SCAN_PGUP, 0x84},
    {SCAN_LEFT, 0x73},
    {SCAN_RIGHT, 0x74},
    {SCAN_END, 0x75},
    {SCAN_PGDN, 0x76},
}};

// Ctrl with a typing key that has a control character: the key's plain character, the character.
constexpr std::array<std::pair<char, std::uint8_t>, 7> CTRL_PUNCTUATION{{
    {'[', 0x1B},
    {']', 0x1D},
    {'\\', 0x1C},
    {'-', 0x1F},
    {'6', 0x1E},
    {'2', 0x00},
    {' ', 0x20},
}};

std::optional<std::uint8_t> ctrl_keypad_code(std::uint8_t scan) {
    for (const auto& [key_scan, code] : CTRL_KEYPAD_CODES) {
        if (key_scan == scan) {
            return code;
        }
    }
    return std::nullopt;
}

// Tests the key's plain character, so Shift and Caps Lock make no difference.
bool is_letter_key(const TypingKey& key) {
    return key.plain >= 'a' && key.plain <= 'z';
}

// Character code 0 marks an extended key: getch returns the 0 first and this code on its next
// call.
std::optional<Keystroke> extended(std::uint8_t code) {
    return Keystroke{0, code};
}

// Alt wins over Ctrl and Ctrl over Shift when several are held. Ctrl+F3 has index 2 and gives 0x5E
// + 2 = 0x60.
std::optional<Keystroke> function_key(std::uint8_t scan, const Modifiers& mods) {
    const bool f11_or_f12 = scan == SCAN_F11 || scan == SCAN_F12;
    const std::uint8_t index =
        f11_or_f12 ? std::uint8_t(scan - SCAN_F11) : std::uint8_t(scan - SCAN_F1);
    // F11 and F12 alternate within each modifier's pair of codes, hence steps of two: Ctrl+F12 is
    // 0x85 + 4 + 1 = 0x8A.
    if (f11_or_f12) {
        // Past F11_CODE and F12_CODE: F11 with Shift 0x87, with Ctrl 0x89, with Alt 0x8B.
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
    // Tested before Ctrl, so Ctrl+Alt with a keypad key makes nothing either.
    if (mods.alt) {
        return std::nullopt;
    }
    if (mods.ctrl) {
        const std::optional<std::uint8_t> code = ctrl_keypad_code(key.scan);
        return code ? extended(*code) : std::nullopt;
    }
    // NumLock alone decides: a held Shift (the forcefield button) leaves the digits to the keypad.
    if (!grey && mods.num_lock) {
        return Keystroke{std::uint8_t(key.numeric), key.scan};
    }
    // Without NumLock the middle key has no movement to report; its digit was dealt with above.
    if (key.scan == SCAN_KEYPAD_5) {
        return std::nullopt;
    }
    return extended(key.scan);
}

// Expects Ctrl or Alt to be held; with both, the Alt rules apply. An empty result means the key
// types nothing at all, since key_down has already marked its text as taken.
std::optional<Keystroke> typing_with_ctrl_or_alt(const TypingKey& key, const Modifiers& mods) {
    if (mods.alt) {
        if (is_letter_key(key)) {
            return extended(key.scan);
        }
        if (key.scan >= SCAN_DIGIT_1 && key.scan <= SCAN_DIGIT_0) {
            // The digit row's scan codes run from 1 to 9 and then 0, so Alt+0 is 0x78 + 0x0B -
            // 0x02 = 0x81, just below the code for Alt+minus.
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
        // Ctrl+A to Ctrl+Z become 1 to 26: for C, 'c' - 'a' + 1 = 3. The scan code stays that of
        // the letter key.
        return Keystroke{std::uint8_t(key.plain - 'a' + 1), key.scan};
    }
    for (const auto& [plain, ch] : CTRL_PUNCTUATION) {
        if (plain == key.plain) {
            // Ctrl+2 has character 0, so readers see it as an extended key identified by its scan
            // code.
            return Keystroke{ch, key.scan};
        }
    }
    return std::nullopt;
}

} // namespace

// NumLock comes from the argument; held.num_lock counts only in the shift-state byte.
Modifiers modifiers_of(const HeldKeys& held, bool num_lock) {
    return Modifiers{.shift = held.left_shift || held.right_shift,
                     .ctrl = held.left_ctrl || held.right_ctrl,
                     .alt = held.left_alt,
                     .altgr = held.right_alt,
                     .num_lock = num_lock};
}

// Right Alt sets the Alt bit here, although modifiers_of reports it as AltGr. Left Shift with
// right Ctrl gives 0x02 | 0x04 = 0x06.
std::uint8_t shift_state_byte(const HeldKeys& held) {
    std::uint8_t bits = 0;
    const auto set = [&bits](bool on, std::uint8_t bit) {
        if (on) {
            bits = std::uint8_t(bits | bit);
        }
    };
    set(held.right_shift, SHIFT_RIGHT);
    set(held.left_shift, SHIFT_LEFT);
    set(held.left_ctrl || held.right_ctrl, SHIFT_CTRL);
    set(held.left_alt || held.right_alt, SHIFT_ALT);
    set(held.scroll_lock, SHIFT_SCROLL_LOCK);
    set(held.num_lock, SHIFT_NUM_LOCK);
    set(held.caps_lock, SHIFT_CAPS_LOCK);
    set(held.insert, SHIFT_INSERT);
    return bits;
}

void NumLock::key_down(PcKey key) {
    if (key.scan != SCAN_NUM_LOCK || key.extended || key_held_) {
        return;
    }
    key_held_ = true;
    on_ = !on_;
}

// Without this release the next press would look like a repeat and leave the lock unchanged.
void NumLock::key_up(PcKey key) {
    if (key.scan == SCAN_NUM_LOCK && !key.extended) {
        key_held_ = false;
    }
}

std::optional<Keystroke> KeyboardTranslator::key_down(PcKey key, const Modifiers& mods) {
    const std::optional<KeypadKey> pad = keypad_key_at(key.scan);
    // An extended key is never a character key; otherwise the grey slash, which shares its scan
    // code with the main one, would wait for text.
    const std::optional<TypingKey> typing = key.extended ? std::nullopt : typing_key_at(key.scan);
    const bool handled_here = pad || typing || key.scan == SCAN_ESC || key.scan == SCAN_BACKSPACE ||
                              key.scan == SCAN_TAB || key.scan == SCAN_ENTER ||
                              (key.extended && key.scan == SCAN_SLASH) ||
                              key.scan == SCAN_KEYPAD_STAR || key.scan == SCAN_KEYPAD_MINUS ||
                              key.scan == SCAN_KEYPAD_PLUS ||
                              (key.scan >= SCAN_F1 && key.scan <= SCAN_F10) ||
                              key.scan == SCAN_F11 || key.scan == SCAN_F12;
    // Leaves before any state changes, so a Shift or lock key arriving between a character key and
    // its text does not disturb that text.
    if (!handled_here) {
        return std::nullopt; // Shift, Ctrl, Alt and the locks make no keystroke
    }
    typed_scan_ = key.scan;
    // Assume the key settles its own keystroke, even when that is none; only the character branch
    // below hands over to text().
    text_taken_ = true;
    std::optional<Keystroke> stroke;
    if (pad) {
        stroke = keypad(*pad, key.extended, mods);
        // With NumLock on, the keypad's Ins types a digit and has a non-zero character, so it must
        // not toggle insert.
        if (stroke && stroke->ascii == 0 && stroke->scan == SCAN_INS) {
            insert_on_ = !insert_on_;
        }
    } else if (typing) {
        // AltGr is tested first, so a character typed with it still comes from the host's layout
        // when Ctrl or Alt is reported as well.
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
            // Shift+Tab has no character of its own: it is told from Tab by character 0 with Tab's
            // scan code.
            stroke = mods.shift ? extended(key.scan) : Keystroke{'\t', key.scan};
        }
    } else if (key.scan == SCAN_ENTER) {
        if (!mods.alt) {
            stroke = Keystroke{std::uint8_t(mods.ctrl ? '\n' : '\r'), key.scan};
        }
    } else {
        // The handled_here test leaves only F1 to F12 for this branch, which function_key relies
        // on for its index.
        stroke = function_key(key.scan, mods);
    }
    return stroke;
}

// Leaves text_taken_ as it is, so several characters after one key-down each make a keystroke.
std::optional<Keystroke> KeyboardTranslator::text(char32_t code_point) {
    if (text_taken_) {
        return std::nullopt;
    }
    const int ch = unicode_to_cp437(code_point);
    if (ch < ' ' || ch == ASCII_DEL) {
        return std::nullopt;
    }
    const std::optional<TypingKey> us_key = typing_key_for(char(ch));
    // The scan code follows the character, not the position: a layout that types z on the US Y key
    // still reports the US Z key's code. A character with no US key takes the code of the last key
    // handled.
    return Keystroke{std::uint8_t(ch), us_key ? us_key->scan : typed_scan_};
}

} // namespace pc
