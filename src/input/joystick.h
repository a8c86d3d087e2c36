// The joystick on the game port and its calibration.
#pragma once

#include <cstdint>

#include "files/calibration_file.h"

// Axis numbers, also their bits in the port's status.
constexpr int AXIS_X = 1;
constexpr int AXIS_Y = 2;

// Raw counts the calibration takes with the stick at its extremes and centred.
struct CalibrationReadings {
    std::int16_t top;
    std::int16_t down;
    std::int16_t left;
    std::int16_t right;
    std::int16_t centre_x;
    std::int16_t centre_y;
};
// Top above the centre above down, left of the centre left of right: thresholds from readings
// out of that order would leave a centred stick pushed for good.
bool readings_in_order(const CalibrationReadings& readings);
// The thresholds those readings give: a quarter of the way out from the centre on the low side
// (measured from count 0), three quarters on the high side, in 16-bit arithmetic.
JoystickCalibration calibration_thresholds(const CalibrationReadings& readings);

// -1, 0 or +1 against the thresholds, or the raw count when low + high is 0; waits 6 ms.
int read_joystick_axis(int axis, int low, int high);
// Both axes; a stick outside its centre zone sets dir_x and dir_y together.
void steer_by_joystick();
// Joystick side of button_pressed: 1 when the button's port bit is low.
int joystick_button_down(int button);

// The calibration screen; Esc leaves it at any step with the thresholds and the file untouched,
// and readings out of order are refused with a line on the screen, the old calibration kept.
void calibrate_joystick();
