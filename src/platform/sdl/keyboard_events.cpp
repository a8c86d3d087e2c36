/*
 * Turns SDL's key events into calls on the host keyboard: the scancode is looked up as a PC key,
 * and a key that has none only has the shift state sent again.
 */
#include "platform/sdl/keyboard_events.h"

namespace sdl {

pc::HostLocks host_locks() {
    const SDL_Keymod mods = SDL_GetModState();
    return {.caps_lock = (mods & KMOD_CAPS) != 0, .scroll_lock = (mods & KMOD_SCROLL) != 0};
}

void key_down(pc::HostKeyboard& keys, const SDL_KeyboardEvent& event) {
    if (const std::optional<pc::PcKey> key = pc_key_at(event.keysym.scancode)) {
        keys.key_down(*key, event.repeat != 0);
    } else {
        keys.send_shift_state();
    }
}

void key_up(pc::HostKeyboard& keys, const SDL_KeyboardEvent& event) {
    if (const std::optional<pc::PcKey> key = pc_key_at(event.keysym.scancode)) {
        keys.key_up(*key);
    } else {
        keys.send_shift_state();
    }
}

} // namespace sdl
