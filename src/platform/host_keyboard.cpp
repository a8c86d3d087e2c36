/*
 * Turns host key events into keystrokes and shift-state bytes for the sink. A key event first
 * updates held_ and the locks, then goes through the translator, and last sends the shift state,
 * so the sink gets a key's strokes before the shift byte that key changed. Typed text takes only
 * the translator's part of that path.
 */
#include "platform/host_keyboard.h"

#include "platform/us_keyboard.h"

namespace pc {
namespace {

// Continuation bytes of a UTF-8 sequence start with the bits 10.
constexpr unsigned char UTF8_CONTINUATION_MASK = 0xC0;
constexpr unsigned char UTF8_CONTINUATION = 0x80;

// Code points of a UTF-8 text; a malformed byte stands for itself.
template <typename Each> void for_each_code_point(std::string_view utf8, Each each) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        const int length = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
        // The shift leaves just the lead byte's payload bits. E2 82 AC has length 3 and mask 0x0F,
        // so code goes 0x2, 0x82, 0x20AC.
        char32_t code = length == 1 ? *p : char32_t(*p & (0x7F >> length));
        int taken = 1;
        while (taken < length && p + taken < end &&
               (p[taken] & UTF8_CONTINUATION_MASK) == UTF8_CONTINUATION) {
            code = (code << 6) | char32_t(p[taken] & 0x3F);
            ++taken;
        }
        each(taken == length ? code : char32_t(*p));
        p += taken;
    }
}

} // namespace

void HostKeyboard::track(PcKey key, bool down) {
    switch (key.scan) {
    case SCAN_LEFT_SHIFT:
        held_.left_shift = down;
        break;
    case SCAN_RIGHT_SHIFT:
        held_.right_shift = down;
        break;
    case SCAN_CTRL:
        (key.extended ? held_.right_ctrl : held_.left_ctrl) = down;
        break;
    case SCAN_ALT:
        (key.extended ? held_.right_alt : held_.left_alt) = down;
        break;
    default:
        break;
    }
}

void HostKeyboard::push(std::optional<Keystroke> stroke) {
    if (stroke) {
        sink_.push_keystroke(*stroke);
    }
}

void HostKeyboard::send_shift_state() {
    held_.num_lock = num_lock_.on();
    if (host_locks_) {
        const HostLocks locks = host_locks_();
        held_.caps_lock = locks.caps_lock;
        held_.scroll_lock = locks.scroll_lock;
    }
    held_.insert = translator_.insert_on();
    const std::uint8_t bits = shift_state_byte(held_);
    // sent_shift_state_ starts empty, so the first call sends even a zero byte.
    if (sent_shift_state_ != bits) {
        sink_.push_shift_state(bits);
        sent_shift_state_ = bits;
    }
}

void HostKeyboard::key_down(PcKey key, bool repeat, char32_t typed) {
    track(key, true);
    num_lock_.key_down(key);
    // Repeats are left out, or holding Caps Lock would flip it again and again. The != works as an
    // exclusive or: a lock changes only when its own key goes down.
    if (!host_locks_ && !repeat) {
        held_.caps_lock = held_.caps_lock != (key.scan == SCAN_CAPS_LOCK);
        held_.scroll_lock = held_.scroll_lock != (key.scan == SCAN_SCROLL_LOCK);
    }
    push(translator_.key_down(key, modifiers_of(held_, num_lock_.on())));
    if (typed != 0) {
        push(translator_.text(typed));
    }
    send_shift_state();
}

void HostKeyboard::key_up(PcKey key) {
    track(key, false);
    num_lock_.key_up(key);
    send_shift_state();
}

void HostKeyboard::text(std::string_view utf8) {
    for_each_code_point(utf8, [this](char32_t code_point) { push(translator_.text(code_point)); });
}

void HostKeyboard::focus_lost() {
    num_lock_.key_up({SCAN_NUM_LOCK});
    const HeldKeys locks = held_;
    held_ = HeldKeys{};
    // Only these two need carrying over; send_shift_state fills in num_lock and insert again from
    // num_lock_ and translator_.
    held_.caps_lock = locks.caps_lock;
    held_.scroll_lock = locks.scroll_lock;
    send_shift_state();
}

} // namespace pc
