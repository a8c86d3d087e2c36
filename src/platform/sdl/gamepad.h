// The host's first game controller or joystick as joystick A of the game port, plugged in and
// pulled out while the program runs: a controller's left stick or D-pad (the 8 directions at
// full travel), its south and east buttons.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/gameport.h"
#include "platform/sdl/host_input.h"

namespace sdl {

class Gamepad {
  public:
    explicit Gamepad(HostInputQueue& input) : input_(input) {}
    ~Gamepad() { close(); }

    // Reads SDL's controller mappings from the file mappings (told when it cannot be read, or
    // when it is missing and named), then opens the subsystems and the first device there is.
    void start(const std::string& mappings, bool named);
    // Any joystick or controller event: devices coming and going, sticks and buttons.
    void handle(const SDL_Event& event);

  private:
    void open_first();
    void close();
    void send_state();

    HostInputQueue& input_;
    SDL_GameController* controller_ = nullptr;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
    pc::JoystickState sent_{};
};

} // namespace sdl
