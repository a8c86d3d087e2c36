// What entering a cell does: deaths, descents, awards; hunger mode, the loss of a worm and the
// board-wide changes have headers of their own.
#pragma once

class ScoreDrawing;

// Acts on the kind of the cell under the head.
void apply_cell_effect();

// n levels down (1 Transport, 6 Super Transport), each with its wipe and SAFELANE step.
void descend_levels(int n);
void palmtree_award();
void extra_worm();
void demon_attack();
