// Steering the worm and testing the two buttons, from the keyboard or the joystick.
#pragma once

// Button numbers: the Shift key's bit of the shift state, or shifted left by 4 the port's bit.
constexpr int BUTTON_1 = 1; // Right Shift, first joystick button: forcefield, choose
constexpr int BUTTON_2 = 2; // Left Shift, second joystick button: pause

// One steering step: keyboard in keyboard mode, else joystick.
void steer_worm();
// Takes every waiting key; the last one, if '1'..'9' other than '5', sets dir_x and dir_y.
void steer_by_keyboard();
// 1 when the button is held now (with a 60 ms beep), else 0; always waits 6 ms more.
int button_pressed(int button);
