// The effects that change the whole board or a lane of it.
#pragma once

// Every cell but BARREN_AREA back to EMPTY_SPACE; with_sound adds the rising tone and points.
void wipe_board(int with_sound);
// A new SAFELANE column, cleared with a flash.
void random_safelane();
void devolve_objects();
void trail_to_barren();
void cross_clear();
void clear_pre_barren();
