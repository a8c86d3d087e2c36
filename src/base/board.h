// The board of cells, the kinds a cell holds, and the state of the game in play.
#pragma once

#include <cstdint>

constexpr int BOARD_COLS = 23;
constexpr int MAX_BOARD_ROWS = 18;
constexpr int CELL_WIDTH = 27;
constexpr int BOARD_LEFT = 9;

enum CellKind : std::int8_t {
    WORM_HEAD = 0,
    WORM_TRAIL = 1,
    CLEAR_TRAIL = 2,
    EMPTY_SPACE = 3,
    PIGMAN = 4,
    TRANSPORT = 5,
    PALMTREE = 6,
    DOWN_ARROW = 7,
    MARTINI = 8,
    EXTRAMAN = 9,
    DEMON = 10,
    SUPER_TRANSPORT = 11,
    SUNNY_ISLAND = 12,
    CROSS = 13,
    PRE_BARREN_AREA = 14,
    BARREN_AREA = 15,
};

// Images beyond the cell kinds: award markers (AWARD_IMAGE_BASE + k for k x 100 points).
constexpr int AWARD_IMAGE_BASE = 15;
constexpr int HEAD_FORCEFIELD = 26;

// Column by column, MAX_BOARD_ROWS cells each, on both adapters.
struct Board {
    std::int8_t cells[BOARD_COLS * MAX_BOARD_ROWS];
    std::int8_t& at(int col, int row) { return cells[col * MAX_BOARD_ROWS + row]; }
};

struct GameState {
    std::int16_t safelane_col = 22;
    std::int16_t level = 1;
    std::int16_t level_in_cycle = 1;
    std::int16_t worms_left = 4;
    std::int16_t forcefields = 0;
    std::int16_t pause_available = 0;
    std::uint32_t score = 0;
    std::int16_t worm_col = 12;
    std::int16_t worm_row = 8;
    std::int16_t dir_x = 0;
    std::int16_t dir_y = 1;
    std::int16_t game_over = 0;
};

inline Board board{};
inline GameState game{};

// The countdown bar below the board (pause and hunger mode), in y of the 350-line screen.
constexpr int PAUSE_BAR_TOP = 335;
constexpr int PAUSE_BAR_BOTTOM = 345;
constexpr int PAUSE_BAR_LEFT = 9;
constexpr int BAR_ALL_RED = -1; // a hatch_right that leaves the bar all red

// The head one step along dir_x and dir_y, wrapping at the board's edges.
void step_worm();
// The bar all red, then hatched yellow up to hatch_right unless that lies left of the bar.
void draw_countdown_bar(int hatch_right);

int cell_x(int col);
int cell_y(int row);
// putimage of shape_table[image] at the cell's top-left corner.
void draw_cell(int col, int row, int image, int op);
// draw_cell with COPY_PUT of the same image at the row's cells col whose bit col is set in cols.
void draw_cells_in_row(int row, std::uint32_t cols, int image);
