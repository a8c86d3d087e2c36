// The growth of objects on the board, once per tick.
#pragma once

// level_in_cycle random hits (one more from 33 on), then the time score.
void evolve_objects();
