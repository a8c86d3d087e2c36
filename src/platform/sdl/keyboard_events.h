// The window's key and text events as BIOS keystrokes and shift states for the program.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/key_translation.h"
#include "platform/sdl/host_input.h"

namespace sdl {

// The US PC key at a host key's position; none for keys the PC keyboard lacks.
std::optional<pc::PcKey> pc_key_at(SDL_Scancode scancode);

class KeyboardEvents {
  public:
    explicit KeyboardEvents(HostInputQueue& input) : input_(input) {}

    // A key event queues the keystroke it makes, if any, and the shift state after it; text
    // queues the keystrokes of its characters.
    void key_down(const SDL_KeyboardEvent& event);
    void key_up(const SDL_KeyboardEvent& event);
    void text(const char* utf8);
    // Keys released while the window was not looking are not held any more.
    void focus_lost();

  private:
    void track(SDL_Scancode scancode, bool down);
    void send_shift_state();

    HostInputQueue& input_;
    pc::KeyboardTranslator translator_;
    pc::NumLock num_lock_;
    pc::HeldKeys held_;
    std::optional<std::uint8_t> sent_shift_state_;
};

} // namespace sdl
