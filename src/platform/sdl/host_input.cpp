/*
 * Collects inputs under a lock on one thread and replays them in order into the emulated keyboard
 * and game port on another. The two vectors are swapped, so the lock is held only briefly.
 */
#include "platform/sdl/host_input.h"

namespace sdl {

void HostInputQueue::push(const Input& input) {
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(input);
    }
    // Runs after the lock is released, so a thread it wakes can drain at once.
    if (wake_) {
        wake_();
    }
}

void HostInputQueue::push_keystroke(pc::Keystroke key) {
    push({.kind = Input::Kind::KEYSTROKE, .key = key});
}

void HostInputQueue::push_shift_state(std::uint8_t bits) {
    push({.kind = Input::Kind::SHIFT_STATE, .shift_bits = bits});
}

void HostInputQueue::push_joystick(const pc::JoystickState& state) {
    push({.kind = Input::Kind::JOYSTICK, .stick = state});
}

void HostInputQueue::drain_into_pc() {
    {
        const std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return;
        }
        draining_.swap(pending_);
    }
    for (const Input& input : draining_) {
        switch (input.kind) {
        case Input::Kind::KEYSTROKE:
            pc::keyboard_push(input.key); // a full buffer drops the key, as on the PC
            break;
        case Input::Kind::SHIFT_STATE:
            pc::keyboard_set_shift_state(input.shift_bits);
            break;
        case Input::Kind::JOYSTICK:
            pc::set_joystick(input.stick);
            break;
        }
    }
    // The next swap hands this vector to push(), so anything left in it would be replayed later.
    draining_.clear();
}

} // namespace sdl
