// The Martini's hunger mode: level + 2 steps on its own clock, eating what the worm meets.
#pragma once

void hunger_mode();
// The rising tone that opens hunger mode.
void martini_sound();
