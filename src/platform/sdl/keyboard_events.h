// The window's keys: where each SDL key sits on the US PC keyboard (key_positions.cpp), and the
// window's key events handed to the host keyboard.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/host_keyboard.h"
#include "platform/key_translation.h"

namespace sdl {

// The US PC key at a host key's position; none for keys the PC keyboard lacks.
std::optional<pc::PcKey> pc_key_at(SDL_Scancode scancode);
// Caps Lock and Scroll Lock as the host holds them.
pc::HostLocks host_locks();

// A key the PC lacks still sends the shift state again: the host's locks may have changed.
void key_down(pc::HostKeyboard& keys, const SDL_KeyboardEvent& event);
void key_up(pc::HostKeyboard& keys, const SDL_KeyboardEvent& event);

} // namespace sdl
