#include "platform/sdl/keyboard_events.h"

#include "platform/us_keyboard.h"

namespace sdl {
namespace {

// Continuation bytes of a UTF-8 sequence start with the bits 10.
constexpr unsigned char UTF8_CONTINUATION_MASK = 0xC0;
constexpr unsigned char UTF8_CONTINUATION = 0x80;

// Code points of a UTF-8 text; a malformed byte stands for itself.
template <typename Each> void for_each_code_point(const char* utf8, Each each) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        const int length = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
        char32_t code = length == 1 ? *p : char32_t(*p & (0x7F >> length));
        int taken = 1;
        while (taken < length && (p[taken] & UTF8_CONTINUATION_MASK) == UTF8_CONTINUATION) {
            code = (code << 6) | char32_t(p[taken] & 0x3F);
            ++taken;
        }
        each(taken == length ? code : char32_t(*p));
        p += taken;
    }
}

} // namespace

void KeyboardEvents::track(SDL_Scancode scancode, bool down) {
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
        held_.left_shift = down;
        break;
    case SDL_SCANCODE_RSHIFT:
        held_.right_shift = down;
        break;
    case SDL_SCANCODE_LCTRL:
        held_.left_ctrl = down;
        break;
    case SDL_SCANCODE_RCTRL:
        held_.right_ctrl = down;
        break;
    case SDL_SCANCODE_LALT:
        held_.left_alt = down;
        break;
    case SDL_SCANCODE_RALT:
        held_.right_alt = down;
        break;
    default:
        break;
    }
}

// NumLock is the emulated one; Caps and Scroll Lock follow the host's own lock state; the held
// keys are tracked one by one.
void KeyboardEvents::send_shift_state() {
    const SDL_Keymod mods = SDL_GetModState();
    held_.num_lock = num_lock_.on();
    held_.caps_lock = (mods & KMOD_CAPS) != 0;
    held_.scroll_lock = (mods & KMOD_SCROLL) != 0;
    held_.insert = translator_.insert_on();
    const std::uint8_t bits = pc::shift_state_byte(held_);
    if (sent_shift_state_ != bits) {
        input_.push_shift_state(bits);
        sent_shift_state_ = bits;
    }
}

void KeyboardEvents::key_down(const SDL_KeyboardEvent& event) {
    track(event.keysym.scancode, true);
    if (const std::optional<pc::PcKey> key = pc_key_at(event.keysym.scancode)) {
        num_lock_.key_down(*key);
        const pc::Modifiers mods = pc::modifiers_of(held_, num_lock_.on());
        if (const std::optional<pc::Keystroke> stroke = translator_.key_down(*key, mods)) {
            input_.push_keystroke(*stroke);
        }
    }
    send_shift_state();
}

void KeyboardEvents::key_up(const SDL_KeyboardEvent& event) {
    track(event.keysym.scancode, false);
    if (const std::optional<pc::PcKey> key = pc_key_at(event.keysym.scancode)) {
        num_lock_.key_up(*key);
    }
    send_shift_state();
}

void KeyboardEvents::text(const char* utf8) {
    for_each_code_point(utf8, [this](char32_t code_point) {
        if (const std::optional<pc::Keystroke> stroke = translator_.text(code_point)) {
            input_.push_keystroke(*stroke);
        }
    });
}

void KeyboardEvents::focus_lost() {
    num_lock_.key_up({pc::SCAN_NUM_LOCK});
    const pc::HeldKeys locks = held_;
    held_ = pc::HeldKeys{};
    held_.num_lock = locks.num_lock;
    held_.caps_lock = locks.caps_lock;
    held_.scroll_lock = locks.scroll_lock;
    send_shift_state();
}

} // namespace sdl
