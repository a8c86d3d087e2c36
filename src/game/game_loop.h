// One whole game, from the reset of the state to the Top Forty.
#pragma once

void play_game();
