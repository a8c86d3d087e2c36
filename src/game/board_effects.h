// The effects that change the whole board or a lane of it.
#pragma once

#include "game/status_line.h"

// Every cell but BARREN_AREA back to EMPTY_SPACE; with_sound adds the rising tone and points.
void wipe_board(int with_sound);
// The same, its score changes noted in score for the caller to finish.
void wipe_board(int with_sound, ScoreDrawing& score);
// A new SAFELANE column, cleared with a flash.
void random_safelane();
void devolve_objects();
void trail_to_barren();
void cross_clear();
void clear_pre_barren();
