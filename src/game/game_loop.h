// One whole game, from the reset of the state to the Top Forty, and the steps of its tick.
#pragma once

#include <cstdint>

// The countdown bar below the board (pause and hunger mode), in y of the 350-line screen.
constexpr int PAUSE_BAR_TOP = 335;
constexpr int PAUSE_BAR_BOTTOM = 345;
constexpr int PAUSE_BAR_LEFT = 9;
constexpr int BAR_ALL_RED = -1; // a hatch_right that leaves the bar all red

// The bar all red, then hatched yellow up to hatch_right unless that lies left of the bar.
void draw_countdown_bar(int hatch_right);

void play_game();
// The wait closing a tick, shorter as the level deepens and the cycle goes on.
std::int16_t tick_delay();
// One step of the worm: both buttons, steering, the move and what the new cell does.
void move_worm();
// The head one step along dir_x and dir_y, wrapping at the board's edges.
void step_worm();
// Every cell in play to EMPTY_SPACE.
void clear_board();
// The freeze of about two seconds with its countdown bar.
void pause_game();
