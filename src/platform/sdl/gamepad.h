// The host's first game controller or joystick as joystick A of the game port, plugged in and
// pulled out while the program runs.
#pragma once

#include <SDL.h>

#include "platform/gameport.h"
#include "platform/sdl/host_input.h"

namespace sdl {

class Gamepad {
  public:
    explicit Gamepad(HostInputQueue& input) : input_(input) {}
    ~Gamepad() { close(); }

    // Opens the subsystems and the first device there is.
    void start();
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
