// The loss of a worm and the end of the game, below both the cell effects and hunger mode.
#pragma once

// Death of a worm: warble, BARREN_AREA left at the head, the board wiped unless the game ended.
void lose_worm();
// Marks the game over, shows the banner and waits for a key or button.
void game_over_banner();
