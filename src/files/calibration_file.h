// The joystick's four thresholds and the file "kelvox.joy" that keeps them between runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct JoystickCalibration {
    std::int16_t x_low = 0;
    std::int16_t y_low = 0;
    std::int16_t x_high = 0;
    std::int16_t y_high = 0;
};
inline JoystickCalibration calibration{};

// Low below high on both axes: a centred stick then reads centred. Other thresholds would hold
// the stick in one direction for good, overriding every key of the menu.
bool calibration_in_order(const JoystickCalibration& thresholds);

// Writes the thresholds to the file; a failure is reported on standard error, and the
// thresholds stay in force for the run.
void save_joystick_calibration();
// Reads the file when it is there and switches to the joystick; no file: all thresholds 0, and
// thresholds out of order count as none.
void load_joystick_calibration();

// The file's bytes and back: the low byte of each threshold through DOS text translation,
// -1 for each value the bytes do not give.
std::string calibration_file_bytes(const JoystickCalibration& thresholds);
JoystickCalibration read_calibration_bytes(std::string_view bytes);
