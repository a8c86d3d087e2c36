// Growth: random hits that turn cells into the next kind, sparing the SAFELANE.
#include "game/growth.h"

#include <algorithm>

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "platform/graphics.h"

namespace {

// From this place in the cycle on, every tick starts with one hit of several kinds at once.
constexpr int EXTRA_HIT_FROM = 33;
constexpr int EXTRA_HIT_STEPS = 7;

int random_column_off_safelane() {
    int col = random_below(BOARD_COLS);
    while (col == game.safelane_col)
        col = random_below(BOARD_COLS);
    return col;
}

} // namespace

void evolve_objects() {
    if (game.level_in_cycle >= EXTRA_HIT_FROM) {
        const int col = random_column_off_safelane();
        const int row = random_below(profile.board_rows);
        const int step = random_below(EXTRA_HIT_STEPS);
        std::int8_t& cell = board.at(col, row);
        cell = std::int8_t(std::min(cell + step + 1, int(BARREN_AREA)));
        draw_cell(col, row, cell, COPY_PUT);
    }
    int barren_hits = 0;
    for (int hit = 0; hit < game.level_in_cycle; ++hit) {
        int col = 0;
        int row = 0;
        do {
            col = random_column_off_safelane();
            row = random_below(profile.board_rows);
            // Only the first BARREN_AREA choice of the tick is drawn again.
        } while (board.at(col, row) == BARREN_AREA && ++barren_hits == 1);
        std::int8_t& cell = board.at(col, row);
        if (cell == BARREN_AREA) {
            const int colour = random_below(15) + 1;
            const int dy = random_below(profile.board_rows);
            const int dx = random_below(BOARD_COLS);
            putpixel(cell_x(col) + dx, cell_y(row) + dy, colour);
        } else {
            ++cell;
            draw_cell(col, row, cell, COPY_PUT);
        }
    }
    game.score += std::uint32_t(game.level);
}
