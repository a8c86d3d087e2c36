// One whole game, from the reset of the state to the Top Forty, and the steps of its tick.
#pragma once

#include <cstdint>

// Plays one game from its reset to the Top Forty; returns when the game is over.
void play_game();
// The wait closing a tick, shorter as the level deepens and the cycle goes on.
std::int16_t tick_delay();
// One step of the worm: both buttons, steering, the move and what the new cell does.
void move_worm();
// Every cell in play to EMPTY_SPACE.
void clear_board();
// The freeze of about two seconds with its countdown bar.
void pause_game();
