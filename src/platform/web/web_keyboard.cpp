#include "platform/web/web_keyboard.h"

#include "platform/keyboard.h"
#include "platform/us_keyboard.h"

namespace web {

Keyboard::Keyboard() {
    send_shift_state();
}

void Keyboard::track(std::string_view code, bool down) {
    bool* const held = code == "ShiftLeft"      ? &held_.left_shift
                       : code == "ShiftRight"   ? &held_.right_shift
                       : code == "ControlLeft"  ? &held_.left_ctrl
                       : code == "ControlRight" ? &held_.right_ctrl
                       : code == "AltLeft"      ? &held_.left_alt
                       : code == "AltRight"     ? &held_.right_alt
                                                : nullptr;
    if (held != nullptr) {
        *held = down;
    }
}

void Keyboard::send_shift_state() {
    held_.num_lock = num_lock_.on();
    held_.insert = translator_.insert_on();
    const std::uint8_t bits = pc::shift_state_byte(held_);
    if (sent_shift_state_ != bits) {
        pc::keyboard_set_shift_state(bits);
        sent_shift_state_ = bits;
    }
}

KeyUse Keyboard::key_down(std::string_view code, char32_t typed, bool repeat) {
    const std::optional<PcKey> key = pc_key_at(code);
    if (!key) {
        return KeyUse::BROWSER;
    }
    const bool alt = held_.left_alt || held_.right_alt;
    if ((key->scan == pc::SCAN_ENTER && alt) || key->scan == pc::SCAN_F11) {
        return KeyUse::FULLSCREEN;
    }
    if (key->scan == pc::SCAN_F5 || key->scan == pc::SCAN_F12) {
        return KeyUse::BROWSER; // reload and the developer tools
    }
    track(code, true);
    num_lock_.key_down(*key);
    if (!repeat) {
        held_.caps_lock = held_.caps_lock != (key->scan == pc::SCAN_CAPS_LOCK);
        held_.scroll_lock = held_.scroll_lock != (key->scan == pc::SCAN_SCROLL_LOCK);
    }
    const pc::Modifiers mods = pc::modifiers_of(held_, num_lock_.on());
    if (const std::optional<pc::Keystroke> stroke = translator_.key_down(*key, mods)) {
        pc::keyboard_push(*stroke); // a full buffer drops the key, as on the PC
    }
    if (typed != 0) {
        if (const std::optional<pc::Keystroke> stroke = translator_.text(typed)) {
            pc::keyboard_push(*stroke);
        }
    }
    send_shift_state();
    return KeyUse::GAME;
}

void Keyboard::key_up(std::string_view code) {
    track(code, false);
    if (const std::optional<PcKey> key = pc_key_at(code)) {
        num_lock_.key_up(*key);
    }
    send_shift_state();
}

void Keyboard::focus_lost() {
    num_lock_.key_up({pc::SCAN_NUM_LOCK});
    const pc::HeldKeys locks = held_;
    held_ = pc::HeldKeys{};
    held_.caps_lock = locks.caps_lock;
    held_.scroll_lock = locks.scroll_lock;
    send_shift_state();
}

} // namespace web
