// The effects that sweep the whole board, row by row and column by column.
#include "game/board_effects.h"

#include <algorithm>

#include "base/board.h"
#include "base/globals.h"
#include "base/shapes.h"
#include "base/sounds.h"
#include "game/status_line.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/speaker.h"

namespace {

// Whether putimage draws the same pixels for both images: equal width and height words, and
// buffers of the same size.
bool same_extent(int image, int other) {
    constexpr std::size_t HEADER_BYTES = 4;
    const std::span<const std::uint8_t> a = shape_table[image];
    const std::span<const std::uint8_t> b = shape_table[other];
    return a.size() == b.size() && a.size() >= HEADER_BYTES &&
           std::equal(a.begin(), a.begin() + HEADER_BYTES, b.begin());
}

void set_cell(int col, int row, CellKind kind, int image) {
    board.at(col, row) = kind;
    draw_cell(col, row, image, COPY_PUT);
}

} // namespace

void wipe_board(int with_sound) {
    // Nothing here waits or looks: only the last row's score can be seen.
    ScoreDrawing score;
    wipe_board(with_sound, score);
    score.finish();
}

void wipe_board(int with_sound, ScoreDrawing& score) {
    const int rows = profile.board_rows;
    for (int row = 0; row < rows; ++row) {
        // The row's cells to wipe are drawn at once, left to right as cell by cell.
        std::uint32_t wiped = 0;
        for (int col = 0; col < BOARD_COLS; ++col) {
            if (board.at(col, row) < BARREN_AREA) {
                board.at(col, row) = EMPTY_SPACE;
                wiped |= std::uint32_t{1} << col;
                if (with_sound != 0)
                    sound_if_on(2 * row * rows + 2 * col + 100);
            }
        }
        draw_cells_in_row(row, wiped, EMPTY_SPACE);
        if (with_sound != 0)
            game.score += std::uint32_t(game.level);
        score.changed();
    }
    nosound();
}

void random_safelane() {
    game.safelane_col = std::int16_t(random_below(BOARD_COLS));
    // Each cell shows BARREN_AREA, then at once EMPTY_SPACE: the first shows nowhere where the
    // second covers the same pixels, as an image of the same size in a buffer of the same size
    // does.
    const bool barren_shows = draw_every_change || !same_extent(BARREN_AREA, EMPTY_SPACE);
    for (int row = 0; row < profile.board_rows; ++row) {
        board.at(game.safelane_col, row) = EMPTY_SPACE;
        if (barren_shows)
            draw_cell(game.safelane_col, row, BARREN_AREA, COPY_PUT);
        draw_cell(game.safelane_col, row, EMPTY_SPACE, COPY_PUT);
    }
}

void devolve_objects() {
    for (int row = 0; row < profile.board_rows; ++row) {
        for (int col = 0; col < BOARD_COLS; ++col) {
            // Drawn whether or not the speaker may sound, so the game stays the same.
            sound_if_on(random_below(4000));
            std::int8_t& cell = board.at(col, row);
            if (cell > EMPTY_SPACE && cell < BARREN_AREA) {
                --cell;
                draw_cell(col, row, cell, COPY_PUT);
                game.score += std::uint32_t(random_below(5));
            }
            nosound();
        }
    }
}

void trail_to_barren() {
    for (int row = 0; row < profile.board_rows; ++row) {
        for (int col = 0; col < BOARD_COLS; ++col) {
            if (board.at(col, row) != WORM_TRAIL)
                continue;
            set_cell(col, row, BARREN_AREA, BARREN_AREA);
            for (int s = 100; s > 0; s -= 7) {
                sound_if_on(s * 10);
                delay(unsigned(s / 3));
                nosound();
            }
            game.score += 8;
            show_counters();
        }
    }
}

void cross_clear() {
    // The cleared cells show as empty but take one more hit before an object grows.
    for (int row = 0; row < profile.board_rows; ++row)
        set_cell(game.worm_col, row, CLEAR_TRAIL, EMPTY_SPACE);
    for (int col = 0; col < BOARD_COLS; ++col)
        set_cell(col, game.worm_row, CLEAR_TRAIL, EMPTY_SPACE);
    game.score += 4000;
    show_counters();
    for (int n = 20; n >= 1; --n) {
        sound_if_on(random_below(3000));
        delay(unsigned(random_below(n) + 1));
    }
    nosound();
}

void clear_pre_barren() {
    for (int row = 0; row < profile.board_rows; ++row) {
        for (int col = 0; col < BOARD_COLS; ++col) {
            if (board.at(col, row) != PRE_BARREN_AREA)
                continue;
            board.at(col, row) = EMPTY_SPACE;
            for (int s = 35; s >= 1; --s) {
                sound_if_on(s * 10);
                draw_cell(col, row, PRE_BARREN_AREA, COPY_PUT);
                delay(unsigned(s));
                sound_if_on(s * 100);
                draw_cell(col, row, EMPTY_SPACE, COPY_PUT);
                delay(unsigned(s));
                nosound();
            }
            game.score += 500;
            show_counters();
        }
    }
}
