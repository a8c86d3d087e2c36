/*
 * Converts board cells to screen pixels and moves the worm's head in whole cells. Cell drawing
 * takes its y from the current profile, so the profile must match the graphics mode in use. The
 * countdown bar scales its y with profile_y instead.
 */
#include "base/board.h"

#include "base/globals.h"
#include "base/shapes.h"
#include "platform/graphics.h"

namespace {

constexpr int PAUSE_BAR_RIGHT = 630;
constexpr int PAUSE_BAR_DEPTH = 5;
constexpr int PAUSE_BAR_COLOUR = 4;
constexpr int PAUSE_HATCH_COLOUR = 14;

void pause_bar(int right) {
    bar3d(PAUSE_BAR_LEFT, profile_y(PAUSE_BAR_TOP), right, profile_y(PAUSE_BAR_BOTTOM),
          PAUSE_BAR_DEPTH, 1);
}

} // namespace

void step_worm() {
    game.worm_col = std::int16_t(game.worm_col + game.dir_x);
    if (game.worm_col < 0)
        game.worm_col = BOARD_COLS - 1;
    if (game.worm_col > BOARD_COLS - 1)
        game.worm_col = 0;
    // Rows wrap at the profile's count, not MAX_BOARD_ROWS: on CGA a step down from row 13 lands
    // on row 0.
    game.worm_row = std::int16_t(game.worm_row + game.dir_y);
    if (game.worm_row < 0)
        game.worm_row = std::int16_t(profile.board_rows - 1);
    if (game.worm_row > profile.board_rows - 1)
        game.worm_row = 0;
}

void draw_countdown_bar(int hatch_right) {
    setfillstyle(SOLID_FILL, PAUSE_BAR_COLOUR);
    pause_bar(PAUSE_BAR_RIGHT);
    if (hatch_right < PAUSE_BAR_LEFT)
        return;
    // Goes over the red, so it must come second; red stays visible right of hatch_right.
    setfillstyle(HATCH_FILL, PAUSE_HATCH_COLOUR);
    pause_bar(hatch_right);
}

int cell_x(int col) {
    return col * CELL_WIDTH + BOARD_LEFT;
}

// Row 2 starts at 2 * 17 + 21 = 55 on EGA, 2 * 12 + 10 = 34 on CGA.
int cell_y(int row) {
    return row * profile.cell_height + profile.board_top;
}

void draw_cell(int col, int row, int image, int op) {
    putimage(cell_x(col), cell_y(row), shape_table[image], op);
}

void draw_cells_in_row(int row, std::uint32_t cols, int image) {
    pc::put_image_copies(cell_x(0), cell_y(row), shape_table[image], CELL_WIDTH, cols);
}
