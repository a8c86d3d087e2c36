// Temporary stand-ins for the joystick functions until their real versions land; the file goes
// then.
#include "input/joystick.h"
void calibrate_joystick() {}
int joystick_button_down(int) { return 0; }
void load_joystick_calibration() {}
int read_joystick_axis(int, int, int) { return 0; }
void steer_by_joystick() {}
