// The counters in the top rows of the game screen.
#pragma once

// The status line's last pixel row: its bar spans rows 0 to this, its values rows 1 to this.
constexpr int STATUS_BOTTOM = 8;

// The labels of the four fields and the quit reminder, in the colour already set.
void show_status_labels();
void show_score();
void show_level();
void show_forcefields();
void show_worms();
// LEVEL, FORCEFIELD and WORMS; not the score.
void show_counters();
