/*
 * Turns board columns and rows into pixel positions and puts shape images there.
 */
#include "game/board.h"

#include "files/shape_file.h"
#include "frame/globals.h"
#include "platform/graphics.h"

int cell_x(int col) {
    return col * CELL_WIDTH + BOARD_LEFT;
}

int cell_y(int row) {
    // Row spacing depends on the profile, unlike column spacing.
    return row * profile.cell_height + profile.board_top;
}

void draw_cell(int col, int row, int image, int op) {
    putimage(cell_x(col), cell_y(row), ShapeTable[image], op);
}
