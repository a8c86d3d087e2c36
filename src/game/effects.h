// What entering a cell does: deaths, descents, awards and the changes over the whole board.
#pragma once

class ScoreDrawing;

// Acts on the kind of the cell under the head.
void apply_cell_effect();

// The Martini's hunger mode: level + 2 steps on its own clock, eating what the worm meets.
void hunger_mode();
// The rising tone that opens hunger mode.
void martini_sound();

// Death of a worm: warble, BARREN_AREA left at the head, the board wiped unless the game ended.
void lose_worm();
// n levels down (1 Transport, 6 Super Transport), each with its wipe and SAFELANE step.
void descend_levels(int n);
// Every cell but BARREN_AREA back to EMPTY_SPACE; with_sound adds the rising tone and points.
void wipe_board(int with_sound);
// The same, its score changes noted in score for the caller to finish.
void wipe_board(int with_sound, ScoreDrawing& score);
// A new SAFELANE column, cleared with a flash.
void random_safelane();
void game_over_banner();

void palmtree_award();
void devolve_objects();
void extra_worm();
void demon_attack();
void trail_to_barren();
void cross_clear();
void clear_pre_barren();
