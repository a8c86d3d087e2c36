// The joystick's four thresholds and the file "kelvox.joy" that keeps them between runs.
#pragma once

#include <cstdint>

struct JoystickCalibration {
    std::int16_t x_low = 0;
    std::int16_t y_low = 0;
    std::int16_t x_high = 0;
    std::int16_t y_high = 0;
};
inline JoystickCalibration calibration{};

void save_joystick_calibration();
// Reads the file when it is there and switches to the joystick; no file: all thresholds 0.
void load_joystick_calibration();
