// The joystick calibration screen: five readings of the stick, four thresholds from them.
#include <array>

#include "base/globals.h"
#include "base/keys.h"
#include "input/joystick.h"
#include "input/steering.h"
#include "input/waits.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace {

constexpr int LINE_COL = 11;
constexpr int TITLE_ROW = 1;
constexpr char TITLE[] = "                   Joystick Calibration                     ";
constexpr char BLANK_LINE[] = "                                                            ";
constexpr int REFUSED_ROW = 13;
constexpr char REFUSED[] = "  The stick read out of order: the old calibration is kept  ";
constexpr int NO_AXIS = 0;

struct CalibrationStep {
    int blank_row;
    int prompt_row;
    const char* prompt;
    int first_axis;
    int second_axis;
};

constexpr std::array<CalibrationStep, 5> CALIBRATION_STEPS{{
    {2, 3, "  Push the joystick to TOP   and press the joystick button  ", AXIS_Y, NO_AXIS},
    {4, 5, "  Pull the joystick to DOWN  and press the joystick button  ", AXIS_Y, NO_AXIS},
    {6, 7, "  Push the joystick to LEFT  and press the joystick button  ", AXIS_X, NO_AXIS},
    {8, 9, "  Pull the joystick to RIGHT and press the joystick button  ", AXIS_X, NO_AXIS},
    {10, 11, "Release the joystick to center and press the joystick button", AXIS_X, AXIS_Y},
}};

void write_line(int row, const char* text) {
    gotoxy(LINE_COL, row);
    cputs(text);
}

// Our way out of the screen: the original waits for the button alone.
bool escape_typed() {
    while (kbhit() != 0) {
        const int code = getch();
        if (code == 0) {
            getch(); // the scan code of an extended key, not to be taken for a character
        } else if (code == KEY_ESC) {
            return true;
        }
    }
    return false;
}

// Polls the first button until it reads as wanted, one idle count per poll; false on Esc.
bool wait_for_button(int wanted) {
    for (;;) {
        const int pressed = button_pressed(BUTTON_1);
        ++idle_counter;
        if (pressed == wanted) {
            return true;
        }
        if (escape_typed()) {
            return false;
        }
    }
}

std::int16_t raw_count(int axis) {
    return std::int16_t(read_joystick_axis(axis, 0, 0));
}

std::int16_t quarter_of(std::int16_t from, std::int16_t to) {
    return std::int16_t(std::int16_t(to - from) / 4);
}

} // namespace

bool readings_in_order(const CalibrationReadings& r) {
    return r.top < r.centre_y && r.centre_y < r.down && r.left < r.centre_x && r.centre_x < r.right;
}

JoystickCalibration calibration_thresholds(const CalibrationReadings& r) {
    JoystickCalibration c;
    c.x_low = quarter_of(r.left, r.centre_x);
    c.y_low = quarter_of(r.top, r.centre_y);
    c.x_high = std::int16_t(r.centre_x + quarter_of(r.centre_x, r.right) * 3);
    c.y_high = std::int16_t(r.centre_y + quarter_of(r.centre_y, r.down) * 3);
    return c;
}

void calibrate_joystick() {
    textbackground(BLUE);
    clrscr();
    textbackground(RED);
    write_line(TITLE_ROW, TITLE);

    std::array<std::int16_t, CALIBRATION_STEPS.size() + 1> counts{};
    std::size_t taken = 0;
    for (const CalibrationStep& step : CALIBRATION_STEPS) {
        write_line(step.blank_row, BLANK_LINE);
        write_line(step.prompt_row, step.prompt);
        // First the release of a button still held, then a new press.
        if (!wait_for_button(0) || !wait_for_button(1)) {
            return;
        }
        counts[taken++] = raw_count(step.first_axis);
        if (step.second_axis != NO_AXIS) {
            counts[taken++] = raw_count(step.second_axis);
        }
    }
    const CalibrationReadings readings{counts[0], counts[1], counts[2],
                                       counts[3], counts[4], counts[5]};
    const bool in_order = readings_in_order(readings);
    if (in_order) {
        calibration = calibration_thresholds(readings);
        save_joystick_calibration();
    }
    // The last press must not reach the menu, which would take it as a new choice of this screen.
    wait_for_button(0);
    if (!in_order) {
        write_line(REFUSED_ROW, REFUSED);
        wait_for_key_or_button();
    }
}
