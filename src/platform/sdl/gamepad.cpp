/*
 * Follows one host device at a time and reports its whole state, not single events, to the input
 * queue. Any stick or button event makes send_state read the open device afresh, and only a state
 * unlike the last one sent is queued. Opening a device, or finding none, sends a state too, so an
 * unplugged stick does not stay deflected in the emulated PC.
 */
#include "platform/sdl/gamepad.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/failure_report.h"

namespace sdl {
namespace {

constexpr float AXIS_FULL_SCALE = 32767.0f;

// SDL axis values run from -32768 to 32767, so the lowest one divides to slightly below -1 and
// needs the clamp.
float axis_position(Sint16 value) {
    return std::clamp(float(value) / AXIS_FULL_SCALE, -1.0f, 1.0f);
}

// A D-pad or hat held in a direction puts the stick at full travel that way.
void steer_by_pad(bool left, bool right, bool up, bool down, pc::JoystickState& state) {
    // Opposite directions held together cancel out: left and right give 0.
    const int across = int(right) - int(left);
    const int along = int(down) - int(up);
    // With no net direction the stick's own position stands. Otherwise both axes are replaced: up
    // alone gives x 0 and y -1, whatever the stick's sideways position was.
    if (across != 0 || along != 0) {
        state.x = float(across);
        state.y = float(along);
    }
}

} // namespace

void Gamepad::start(const std::string& mappings, bool named) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        return;
    }
    std::error_code error;
    // A named file goes to SDL without the existence check, so its absence becomes a reported
    // failure; an unnamed one that is absent is passed over in silence.
    if (!mappings.empty() && (named || std::filesystem::exists(mappings, error)) &&
        SDL_GameControllerAddMappingsFromFile(mappings.c_str()) < 0) {
        pc::report_failure("cannot read the gamepad mappings " + mappings + ": " + SDL_GetError());
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        open_first();
    }
}

void Gamepad::open_first() {
    // A device that fails to open leaves joystick_ null, so the loop tries the next one.
    for (int i = 0; i < SDL_NumJoysticks() && joystick_ == nullptr; ++i) {
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
            // This handle belongs to the controller and is not to be closed by itself; close()
            // therefore closes one or the other.
            joystick_ =
                controller_ != nullptr ? SDL_GameControllerGetJoystick(controller_) : nullptr;
        } else {
            joystick_ = SDL_JoystickOpen(i);
        }
    }
    // The index i shifts as devices come and go; the instance id stays with the device and is what
    // a removal event carries.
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
        const auto held = [this](SDL_GameControllerButton button) {
            return SDL_GameControllerGetButton(controller_, button) != 0;
        };
        steer_by_pad(held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                     held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                     state);
    } else if (joystick_ != nullptr) {
        state.connected = true;
        const int axes = SDL_JoystickNumAxes(joystick_);
        const int buttons = SDL_JoystickNumButtons(joystick_);
        state.x = axes > 0 ? axis_position(SDL_JoystickGetAxis(joystick_, 0)) : 0.0f;
        state.y = axes > 1 ? axis_position(SDL_JoystickGetAxis(joystick_, 1)) : 0.0f;
        state.button1 = buttons > 0 && SDL_JoystickGetButton(joystick_, 0) != 0;
        state.button2 = buttons > 1 && SDL_JoystickGetButton(joystick_, 1) != 0;
        const Uint8 hat = SDL_JoystickNumHats(joystick_) > 0 ? SDL_JoystickGetHat(joystick_, 0) : 0;
        steer_by_pad((hat & SDL_HAT_LEFT) != 0, (hat & SDL_HAT_RIGHT) != 0, (hat & SDL_HAT_UP) != 0,
                     (hat & SDL_HAT_DOWN) != 0, state);
    }
    // One movement of a controller can arrive as both a joystick and a controller event; the
    // second reads the same state and is dropped here.
    if (state != sent_) {
        input_.push_joystick(state);
        sent_ = state;
    }
}

void Gamepad::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
        // A device plugged in while another is open is ignored until that one is removed.
        if (joystick_ == nullptr) {
            open_first();
        }
        break;
    case SDL_JOYDEVICEREMOVED:
        if (event.jdevice.which == instance_) {
            // Closing first resets joystick_ to null, without which open_first would not look for
            // a replacement.
            close();
            open_first();
        }
        break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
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
