// The counters in the top rows of the game screen.
#pragma once

#include <cstdint>

// The status line's last pixel row: its bar spans rows 0 to this, its values rows 1 to this.
constexpr int STATUS_BOTTOM = 8;

// The labels of the four fields and the quit reminder, in the colour already set.
void show_status_labels();
void show_score();

// Set, every drawing is made where it happens (every change of the score, every cell), even where
// a later drawing covers it before any wait or look: the way to check that those left out show
// nothing.
inline bool draw_every_change = false;

// The score through a stretch of changes with no wait or look between them: each change noted,
// the last drawn by finish. A change is left out only where the next one's erasing covers all
// it would draw; otherwise it is drawn, in order, before that one is noted.
class ScoreDrawing {
  public:
    ScoreDrawing() = default;
    ScoreDrawing(const ScoreDrawing&) = delete;
    ScoreDrawing& operator=(const ScoreDrawing&) = delete;
    void changed();
    void finish();

  private:
    bool pending_ = false;
    std::uint32_t pending_score_ = 0; // the score whose drawing is left to later
    int pending_reach_ = 0;           // the rightmost column its drawing would reach
};
void show_level();
void show_forcefields();
void show_worms();
// LEVEL, FORCEFIELD and WORMS; not the score.
void show_counters();
