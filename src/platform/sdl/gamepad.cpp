#include "platform/sdl/gamepad.h"

#include <algorithm>

namespace sdl {
namespace {

constexpr float AXIS_FULL_SCALE = 32767.0f;

float axis_position(Sint16 value) {
    return std::clamp(float(value) / AXIS_FULL_SCALE, -1.0f, 1.0f);
}

} // namespace

void Gamepad::start() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
        open_first();
    }
}

void Gamepad::open_first() {
    for (int i = 0; i < SDL_NumJoysticks() && joystick_ == nullptr; ++i) {
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
            joystick_ =
                controller_ != nullptr ? SDL_GameControllerGetJoystick(controller_) : nullptr;
        } else {
            joystick_ = SDL_JoystickOpen(i);
        }
    }
    instance_ = joystick_ != nullptr ? SDL_JoystickInstanceID(joystick_) : -1;
    send_state();
}

void Gamepad::close() {
    if (controller_ != nullptr) {
        SDL_GameControllerClose(controller_);
    } else if (joystick_ != nullptr) {
        SDL_JoystickClose(joystick_);
    }
    controller_ = nullptr;
    joystick_ = nullptr;
    instance_ = -1;
}

// Left stick and the south and east buttons of a controller; the first two axes and buttons of
// another joystick. Without one: centred, buttons up.
void Gamepad::send_state() {
    pc::JoystickState state;
    if (controller_ != nullptr) {
        state.connected = true;
        state.x = axis_position(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        state.y = axis_position(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        state.button1 = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A) != 0;
        state.button2 = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_B) != 0;
    } else if (joystick_ != nullptr) {
        state.connected = true;
        const int axes = SDL_JoystickNumAxes(joystick_);
        const int buttons = SDL_JoystickNumButtons(joystick_);
        state.x = axes > 0 ? axis_position(SDL_JoystickGetAxis(joystick_, 0)) : 0.0f;
        state.y = axes > 1 ? axis_position(SDL_JoystickGetAxis(joystick_, 1)) : 0.0f;
        state.button1 = buttons > 0 && SDL_JoystickGetButton(joystick_, 0) != 0;
        state.button2 = buttons > 1 && SDL_JoystickGetButton(joystick_, 1) != 0;
    }
    if (state != sent_) {
        input_.push_joystick(state);
        sent_ = state;
    }
}

void Gamepad::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
        if (joystick_ == nullptr) {
            open_first();
        }
        break;
    case SDL_JOYDEVICEREMOVED:
        if (event.jdevice.which == instance_) {
            close();
            open_first();
        }
        break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        send_state();
        break;
    default:
        break;
    }
}

} // namespace sdl
