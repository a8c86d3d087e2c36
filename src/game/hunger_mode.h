// The Martini's hunger mode.
#pragma once

// Level + 2 steps on its own clock, eating what the worm meets.
void hunger_mode();
// The rising tone that opens hunger mode.
void martini_sound();
