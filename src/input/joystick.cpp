// Joystick A on the game port: axis counts against the calibration, and the buttons' bits.
#include "input/joystick.h"

#include "base/board.h"
#include "platform/clock.h"
#include "platform/gameport.h"

namespace {

// A 16-bit write here carries its high byte to the game port, which starts the one-shots.
constexpr int GAME_PORT_FIRE = pc::GAME_PORT - 1;
// Our bound on the count loop, four times the far end's count (about 4.7 ms at the port's speed):
// an axis bit that never drops, with no joystick or no game port, gives this count instead of
// hanging the program.
constexpr std::int16_t AXIS_COUNT_LIMIT = 1000;
constexpr unsigned AXIS_SETTLE_MS = 6;
// A button's bit in the port's status is its number shifted by this much.
constexpr int BUTTON_BIT_SHIFT = 4;

void fire_one_shots(int number) {
    outport(GAME_PORT_FIRE, number);
    outport(GAME_PORT_FIRE, number);
}

std::int16_t count_axis(int axis) {
    std::int16_t count = 0;
    while ((inport(pc::GAME_PORT) & axis) != 0 && count < AXIS_COUNT_LIMIT) {
        ++count;
    }
    return count;
}

} // namespace

int read_joystick_axis(int axis, int low, int high) {
    fire_one_shots(axis);
    const std::int16_t count = count_axis(axis);
    const auto low16 = std::int16_t(low);
    const auto high16 = std::int16_t(high);
    int result = 0;
    if (std::int16_t(low16 + high16) == 0) {
        result = count;
    } else {
        if (count < low16) {
            result = -1;
        }
        // Checked second, so it wins when low lies above high.
        if (count > high16) {
            result = +1;
        }
    }
    delay(AXIS_SETTLE_MS);
    return result;
}

void steer_by_joystick() {
    const int x = read_joystick_axis(AXIS_X, calibration.x_low, calibration.x_high);
    const int y = read_joystick_axis(AXIS_Y, calibration.y_low, calibration.y_high);
    // A centred stick keeps the worm on its course.
    if (x != 0 || y != 0) {
        game.dir_x = std::int16_t(x);
        game.dir_y = std::int16_t(y);
    }
}

int joystick_button_down(int button) {
    fire_one_shots(button);
    const int status = inport(pc::GAME_PORT);
    return (status & (button << BUTTON_BIT_SHIFT)) == 0 ? 1 : 0;
}
