// Where the board's cells land on the screen.
#include "base/board.h"
#include "base/globals.h"
#include "files/shape_file.h"
#include "platform/graphics.h"
#include "support/graphics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Clears the board before each placement, puts one DEMON in, and counts the other cells that are
// no longer empty; an index that mixed up columns and rows or ran past a row would show here.
TEST(Board, EveryCellInPlayHoldsItsOwnKindOnBothAdapters) {
    // The CGA board has 14 rows, the EGA board 18: a kind put into one cell shows in no other.
    for (const int rows : {14, 18}) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        // One total is checked once per board size: with 18 rows that stands for 414 times 414
        // comparisons, too many for an expectation each.
        int shared = 0;
        for (int col = 0; col < BOARD_COLS; ++col)
            for (int row = 0; row < rows; ++row) {
                for (int c = 0; c < BOARD_COLS; ++c)
                    for (int r = 0; r < rows; ++r)
                        board.at(c, r) = EMPTY_SPACE;
                board.at(col, row) = DEMON;
                for (int c = 0; c < BOARD_COLS; ++c)
                    for (int r = 0; r < rows; ++r)
                        shared += (c != col || r != row) && board.at(c, r) != EMPTY_SPACE;
            }
        EXPECT_EQ(shared, 0) << "cells that showed another cell's kind";
    }
    // The board is a global, so the last DEMON must not stay for other tests.
    board = Board{};
}

// The corners follow x = 9 + 27 * col, and y = 21 + 17 * row on EGA or 10 + 12 * row on CGA: the
// last EGA cell (22, 17) is at 603, 310.
struct CellCase {
    const char* name;
    int driver;
    DisplayProfile profile;
    int col;
    int row;
    int x; // expected top-left pixel
    int y;
    int height;
};

class DrawCellTest : public test::GraphicsFixture {
  protected:
    // The last case leaves the global profile on CGA, so it is put back here.
    void TearDown() override {
        profile = EGA_PROFILE;
        test::GraphicsFixture::TearDown();
    }
};

TEST_F(DrawCellTest, PutsTheImageAtTheCellsCorner) {
    const CellCase cases[] = {
        {"EGA first cell", EGA, EGA_PROFILE, 0, 0, 9, 21, 17},
        {"EGA second column", EGA, EGA_PROFILE, 1, 0, 36, 21, 17},
        {"EGA second row", EGA, EGA_PROFILE, 0, 1, 9, 38, 17},
        {"EGA last cell", EGA, EGA_PROFILE, 22, 17, 603, 310, 17},
        {"CGA first cell", CGA, CGA_PROFILE, 0, 0, 9, 10, 12},
        {"CGA second row", CGA, CGA_PROFILE, 0, 1, 9, 22, 12},
        {"CGA last cell", CGA, CGA_PROFILE, 22, 13, 603, 166, 12},
    };
    constexpr int MARKED = 5;
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(open(c.driver), grOk);
        profile = c.profile;
        // The value a lit pixel reads back as under each driver.
        const std::uint8_t on = c.driver == EGA ? 15 : 1;
        // Only the corners of the image are lit, so that both ends of the cell can be checked.
        std::vector<std::uint8_t> colours(std::size_t(27 * c.height), 0);
        colours.front() = on;
        colours.back() = on;
        const std::vector<std::uint8_t> image = test::make_image(27, c.height, c.driver, colours);
        // Cleared so that nothing of the taller EGA image is left behind a CGA one.
        std::fill(std::begin(shape_buffers), std::end(shape_buffers), 0);
        std::copy(image.begin(), image.end(), shape_buffers + MARKED * SHAPE_BUFFER_BYTES);
        shape_table[MARKED] = {shape_buffers + MARKED * SHAPE_BUFFER_BYTES, SHAPE_BUFFER_BYTES};

        EXPECT_EQ(cell_x(c.col), c.x);
        EXPECT_EQ(cell_y(c.row), c.y);
        draw_cell(c.col, c.row, MARKED, COPY_PUT);
        // Two opposite corners must be lit and the pixels just outside them dark, so an image one
        // pixel off in place or size fails at least one check.
        const int page = pc::active_page();
        EXPECT_EQ(pc::page_pixel(page, c.x, c.y), on);
        EXPECT_EQ(pc::page_pixel(page, c.x - 1, c.y), 0);
        EXPECT_EQ(pc::page_pixel(page, c.x, c.y - 1), 0);
        EXPECT_EQ(pc::page_pixel(page, c.x + 26, c.y + c.height - 1), on);
        EXPECT_EQ(pc::page_pixel(page, c.x + 27, c.y + c.height - 1), 0);
        EXPECT_EQ(pc::page_pixel(page, c.x + 26, c.y + c.height), 0);
    }
}

} // namespace
