// Steering from the keypad digits and the two buttons, from the Shift keys or the joystick.
#include "input/steering.h"

#include <array>
#include <cstdint>

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "input/joystick.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace {

// A key's code and the direction it sets; dir_y is positive for the keypad's lower row, so '2' is
// 0, +1.
struct SteeringKey {
    int code;
    std::int16_t dir_x;
    std::int16_t dir_y;
};

// The keypad digits around '5'; '5' and every other key keep the direction.
constexpr std::array<SteeringKey, 8> STEERING_KEYS{{
    {'1', -1, +1},
    {'2', 0, +1},
    {'3', +1, +1},
    {'4', -1, 0},
    {'6', +1, 0},
    {'7', -1, -1},
    {'8', 0, -1},
    {'9', +1, -1},
}};

constexpr int BUTTON_BEEP_HZ = 2500;
constexpr unsigned BUTTON_BEEP_MS = 60;
constexpr unsigned BUTTON_SETTLE_MS = 6;

} // namespace

void steer_worm() {
    if (keyboard_mode != 0)
        steer_by_keyboard();
    else
        steer_by_joystick();
}

void steer_by_keyboard() {
    // Stays 0 when no key waits; 0 matches no table entry, so the worm keeps its course.
    int code = 0;
    while (kbhit() != 0)
        code = getch();
    for (const SteeringKey& key : STEERING_KEYS) {
        if (key.code == code) {
            game.dir_x = key.dir_x;
            game.dir_y = key.dir_y;
        }
    }
}

int button_pressed(int button) {
    int pressed = 0;
    if (keyboard_mode != 0)
        pressed = (bioskey(pc::BIOSKEY_SHIFT_STATE) & button) == button ? 1 : 0;
    else
        pressed = joystick_button_down(button);
    // The state was read before these waits, so a button let go during the beep still returns 1. A
    // call takes at least 66 ms of emulated time when the button is held, against 6 ms when it is
    // not, which slows a loop that polls it.
    if (pressed != 0) {
        sound_if_on(BUTTON_BEEP_HZ);
        delay(BUTTON_BEEP_MS);
        nosound();
    }
    delay(BUTTON_SETTLE_MS);
    return pressed;
}
