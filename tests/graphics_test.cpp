// The graphics library: modes, palette, fills, images, text and clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/font_data.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"
#include "support/graphics_fixture.h"

namespace {

using test::GraphicsFixture;
using test::make_image;

// Checks the graphics calls against fixed expected values, read back as single pixels, palette
// entries, captured frames or text rows. A test opens an adapter, draws, then looks at pixels just
// inside and just outside the shape, so that drawing too much fails as well as too little. Colour,
// fill style, text size and pages stay set from one call to the next; tests that loop over cases
// therefore set them again, clear the screen or reset the library before each case.
class Graphics : public GraphicsFixture {};

TEST_F(Graphics, InitgraphNeedsTheAdapterAndARegisteredDriver) {
    struct Case {
        const char* name;
        bool ega, cga, register_driver;
        int driver;
        bool ok;
    };
    const Case cases[] = {
        {"EGA present", true, false, true, EGA, true},
        {"CGA present", false, true, true, CGA, true},
        {"EGA missing", false, true, true, EGA, false},
        {"CGA missing", true, false, true, CGA, false},
        {"no adapter, detect", false, false, true, DETECT, false},
        {"EGA not registered", true, true, false, EGA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the drivers registered by the case before; the last case depends on that, as it
        // expects EGA to fail for want of a registered driver.
        pc::reset_graphics();
        adapters.ega = c.ega;
        adapters.cga = c.cga;
        if (c.register_driver) {
            registerbgidriver(EGA);
            registerbgidriver(CGA);
        }
        // A copy, because initgraph takes pointers and may write the chosen driver and mode
        // through them.
        int driver = c.driver;
        int mode = c.driver == CGA ? CGAHI : EGAHI;
        initgraph(&driver, &mode, "");
        // Read once and kept, since reading sets the result back to grOk; the last check of the
        // loop relies on that.
        const int result = graphresult();
        // Error results are negative, so zero and above count as success.
        EXPECT_EQ(result >= 0, c.ok) << result;
        EXPECT_EQ(pc::video_mode() == pc::VideoMode::GRAPHICS, c.ok);
        EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
    }
}

TEST_F(Graphics, DetectPrefersEgaThenCga) {
    registerbgidriver(EGA);
    registerbgidriver(CGA);
    // With EGA gone, detection has to settle on CGA. Both variables are expected to be written
    // back, so the caller learns which driver and mode it got.
    adapters.ega = false;
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, CGA);
    EXPECT_EQ(mode, CGAHI);
    EXPECT_EQ(pc::graphics_height(), pc::CGA_HEIGHT);
}

TEST_F(Graphics, BarToX649FillsToTheRightEdge) {
    ASSERT_EQ(open(EGA), grOk);
    setfillstyle(SOLID_FILL, 4);
    // The right side lies 10 pixels past the last column, 639. The bar must be cut there, not
    // dropped or wrapped into the next row; columns and rows next to it are checked for spills.
    bar(600, 10, 649, 20);
    for (int x = 600; x < pc::SCREEN_WIDTH; ++x) {
        ASSERT_EQ(pc::page_pixel(0, x, 15), 4) << "x " << x;
    }
    EXPECT_EQ(pc::page_pixel(0, 599, 15), 0);
    EXPECT_EQ(pc::page_pixel(0, 620, 9), 0);
    EXPECT_EQ(pc::page_pixel(0, 620, 21), 0);
}

TEST_F(Graphics, BarClipsNegativeCornersAndBottom) {
    ASSERT_EQ(open(CGA), grOk);
    // No fill style is set, so this uses the default, solid in 15, which CGA stores as 1. Both
    // corners are inclusive: column 5 is filled and column 6 is not.
    bar(-30, -30, 5, 500);
    EXPECT_EQ(pc::page_pixel(0, 0, 0), 1);
    EXPECT_EQ(pc::page_pixel(0, 5, pc::CGA_HEIGHT - 1), 1);
    EXPECT_EQ(pc::page_pixel(0, 6, 0), 0);
}

TEST_F(Graphics, FillPatternsMixFillColourAndBackground) {
    ASSERT_EQ(open(EGA), grOk);
    struct Case {
        const char* name;
        int pattern;
        int fill_pixels; // of an 8x8 block
    };
    const Case cases[] = {
        {"solid", SOLID_FILL, 64},
        {"empty", EMPTY_FILL, 0},
        {"hatch", HATCH_FILL, 16},
        {"close dot", CLOSE_DOT_FILL, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paints the area in 9 first. The pattern's unlit pixels must then be written as 0; if
        // they were left alone, the count of zeros below would fail.
        setfillstyle(SOLID_FILL, 9);
        bar(0, 0, 15, 15);
        setfillstyle(c.pattern, 2);
        bar(0, 0, 7, 7);
        const auto block = pixels(0, 0, 7, 7);
        EXPECT_EQ(std::count(block.begin(), block.end(), 2), c.fill_pixels);
        EXPECT_EQ(std::count(block.begin(), block.end(), 0), 64 - c.fill_pixels);
    }
}

TEST_F(Graphics, HatchCrossesDiagonally) {
    ASSERT_EQ(open(EGA), grOk);
    setfillstyle(HATCH_FILL, 1);
    bar(0, 0, 15, 15);
    // Sixteen steps cross two repeats of the 8-pixel pattern in both directions. In one 8x8 block
    // the two diagonals have 8 pixels each and share none, which makes the 16 counted in the test
    // above.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pc::page_pixel(0, i, i), 1) << i;
        EXPECT_EQ(pc::page_pixel(0, 15 - i, i), 1) << i;
    }
}

TEST_F(Graphics, RectangleAndLineDrawOutlinesInTheDrawingColour) {
    ASSERT_EQ(open(EGA), grOk);
    setcolor(14);
    rectangle(10, 10, 20, 15);
    EXPECT_EQ(pc::page_pixel(0, 10, 10), 14);
    EXPECT_EQ(pc::page_pixel(0, 20, 15), 14);
    EXPECT_EQ(pc::page_pixel(0, 15, 10), 14);
    EXPECT_EQ(pc::page_pixel(0, 15, 12), 0) << "inside stays";
    // Starts off the screen and passes through 0,0, so clipping must keep the line's slope and not
    // move its start. The end point 30,30 is drawn too.
    line(-10, -10, 30, 30);
    EXPECT_EQ(pc::page_pixel(0, 0, 0), 14);
    EXPECT_EQ(pc::page_pixel(0, 30, 30), 14);
}

TEST_F(Graphics, Bar3dFillsFrontAndOutlinesTopAndSide) {
    ASSERT_EQ(open(EGA), grOk);
    setcolor(15);
    setfillstyle(SOLID_FILL, 4);
    // Depth 12 moves the back edges 12 right and 12 up: the side's to column 162, the top's to row
    // 88. The top's left edge slants from 100,100 to 112,88, with 106,94 halfway. The point 130,94
    // lies inside the top face, which gets an outline but no filling.
    bar3d(100, 100, 150, 130, 12, 1);
    EXPECT_EQ(pc::page_pixel(0, 125, 115), 4) << "front filled";
    EXPECT_EQ(pc::page_pixel(0, 100, 115), 15) << "front outline";
    EXPECT_EQ(pc::page_pixel(0, 162, 110), 15) << "back edge of the side";
    EXPECT_EQ(pc::page_pixel(0, 130, 88), 15) << "back edge of the top";
    EXPECT_EQ(pc::page_pixel(0, 106, 94), 15) << "left edge of the top";
    EXPECT_EQ(pc::page_pixel(0, 130, 94), 0) << "top face unfilled";
}

TEST_F(Graphics, PutimageCopyAndAndOnEgaAndCga) {
    struct Case {
        const char* name;
        int driver;
        std::uint8_t screen, image;
        int op;
        std::uint8_t expected;
    };
    // The expected values are the bitwise results: 12 is 1100 and 5 is 0101, so AND gives 4, XOR 9
    // and OR 13.
    const Case cases[] = {
        {"EGA copy", EGA, 12, 5, COPY_PUT, 5},  {"EGA and", EGA, 12, 5, AND_PUT, 4},
        {"EGA and 15", EGA, 9, 15, AND_PUT, 9}, {"EGA xor", EGA, 12, 5, XOR_PUT, 9},
        {"EGA or", EGA, 12, 5, OR_PUT, 13},     {"CGA copy 0", CGA, 1, 0, COPY_PUT, 0},
        {"CGA and 0", CGA, 1, 0, AND_PUT, 0},   {"CGA and 1", CGA, 1, 1, AND_PUT, 1},
        {"CGA copy 1", CGA, 0, 1, COPY_PUT, 1}, {"CGA and on 0", CGA, 0, 1, AND_PUT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::reset_graphics();
        ASSERT_EQ(open(c.driver), grOk);
        setfillstyle(SOLID_FILL, c.screen);
        bar(0, 0, 40, 40);
        // 11 pixels wide: the second byte of each strip is partly used.
        const std::vector<std::uint8_t> colours(11 * 3, c.image);
        putimage(20, 5, make_image(11, 3, c.driver, colours), c.op);
        for (const auto value : pixels(20, 5, 30, 7)) {
            ASSERT_EQ(value, c.expected);
        }
        // Column 31 lies under the unused bits of the strip's second byte, as 11 pixels take 16
        // bits. Drawing those bits would change the screen here.
        EXPECT_EQ(pc::page_pixel(0, 31, 6), c.screen) << "right of the image";
        EXPECT_EQ(pc::page_pixel(0, 20, 8), c.screen) << "below the image";
    }
}

TEST_F(Graphics, PutimagePlaneOrderGivesEachPixelItsColour) {
    ASSERT_EQ(open(EGA), grOk);
    std::vector<std::uint8_t> colours(16);
    // The colours 0 to 15 cover all combinations of the four planes, so two planes in the wrong
    // order would swap colours such as 1 and 8. Starting at column 3 also shifts the pixels within
    // their bytes.
    for (int i = 0; i < 16; ++i) {
        colours[std::size_t(i)] = std::uint8_t(i);
    }
    putimage(3, 4, make_image(16, 1, EGA, colours), COPY_PUT);
    EXPECT_EQ(pixels(3, 4, 18, 4), colours);
}

TEST_F(Graphics, PutimageNeverReadsPastItsBuffer) {
    ASSERT_EQ(open(EGA), grOk);
    // A full cell image whose buffer holds only its first two rows; the rest is claimed.
    const auto full = make_image(27, 17, EGA, std::vector<std::uint8_t>(27 * 17, 7));
    // Four header bytes, then for each of the two rows four planes of four bytes, as 27 pixels
    // need four bytes: 36 bytes in all. A row's planes lie together, so cutting here leaves whole
    // rows.
    const std::vector<std::uint8_t> two_rows(full.begin(), full.begin() + 4 + 2 * 4 * 4);
    putimage(0, 0, two_rows, COPY_PUT);
    EXPECT_EQ(pc::page_pixel(0, 26, 1), 7);
    EXPECT_EQ(pc::page_pixel(0, 0, 2), 0) << "a row outside the buffer is not drawn";

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // A header word of 0xFFFF means 65536 pixels, or 8192 bytes for one plane's strip, so the few
    // bytes that follow can't fill even one row. In each of these cases nothing may be drawn.
    const Case cases[] = {
        {"largest header, no rows", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"largest header, some bytes", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7}},
        {"header cut short", {0x10, 0x00, 0x01}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the two-row image above left, as the check expects nothing but zeros.
        cleardevice();
        putimage(0, 0, c.bytes, COPY_PUT);
        const auto drawn = pixels(0, 0, 100, 3);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0), long(drawn.size()));
    }
}

TEST_F(Graphics, PutimageClipsAtEveryEdge) {
    ASSERT_EQ(open(EGA), grOk);
    const auto image = make_image(10, 10, EGA, std::vector<std::uint8_t>(100, 3));
    // From -5, the image's last five columns and rows land on 0 to 4. The second image, from
    // 635,345, shows its first five up to 639,349. The two corners together cover all four edges.
    putimage(-5, -5, image, COPY_PUT);
    putimage(635, 345, image, COPY_PUT);
    EXPECT_EQ(pc::page_pixel(0, 0, 0), 3);
    EXPECT_EQ(pc::page_pixel(0, 4, 4), 3);
    EXPECT_EQ(pc::page_pixel(0, 5, 5), 0);
    EXPECT_EQ(pc::page_pixel(0, 639, 349), 3);
    EXPECT_EQ(pc::page_pixel(0, 634, 349), 0);
}

TEST_F(Graphics, SetbkcolorRecoloursWhatIsDrawn) {
    ASSERT_EQ(open(EGA), grOk);
    setfillstyle(SOLID_FILL, 4);
    bar(10, 10, 20, 20);
    pc::Frame before;
    pc::capture_frame(before);
    // Frame colours are written as red, green and blue bytes, so 0x0000AA is blue and 0xAA0000
    // red.
    EXPECT_EQ(before.pixels[0], 0x000000u);
    setbkcolor(1);
    pc::Frame after;
    pc::capture_frame(after);
    EXPECT_EQ(after.pixels[0], 0x0000AAu) << "background already drawn turns blue";
    // A frame is stored row by row with 640 pixels to a row, so this is column 15 of row 15,
    // inside the bar.
    EXPECT_EQ(after.pixels[15 * 640 + 15], 0xAA0000u) << "red stays red";
    EXPECT_EQ(pc::page_pixel(0, 0, 0), 0) << "the pixel keeps palette entry 0";
}

TEST_F(Graphics, CgaShowsColourZeroInTheBackgroundAndTheRestWhite) {
    ASSERT_EQ(open(CGA), grOk);
    for (int colour = 1; colour < 16; ++colour) {
        SCOPED_TRACE(colour);
        setcolor(colour);
        // The colour serves as the column too, so each check reads a pixel that no earlier colour
        // has set.
        putpixel(colour, 0, colour);
        EXPECT_EQ(pc::page_pixel(0, colour, 0), 1);
        // A line whose ends are the same point must still draw that one pixel.
        line(colour, 5, colour, 5);
        EXPECT_EQ(pc::page_pixel(0, colour, 5), 1);
    }
    EXPECT_EQ(pc::palette_rgb(0), 0x000000u);
    EXPECT_EQ(pc::palette_rgb(1), 0xFFFFFFu);
    setbkcolor(4);
    // The background colour replaces palette entry 0 alone; entry 1 stays white, so what has been
    // drawn remains visible.
    EXPECT_EQ(pc::palette_rgb(0), 0xAA0000u);
    EXPECT_EQ(pc::palette_rgb(1), 0xFFFFFFu);
}

TEST_F(Graphics, SetgraphmodeRestoresTheDefaults) {
    ASSERT_EQ(open(EGA), grOk);
    setbkcolor(3);
    setcolor(2);
    setfillstyle(HATCH_FILL, 6);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 4);
    setactivepage(1);
    setvisualpage(1);
    // Drawn on page 1 so that the check after setgraphmode can tell whether the page no longer
    // shown was cleared as well.
    bar(0, 0, 50, 50);
    setgraphmode(EGAHI);
    EXPECT_EQ(pc::active_page(), 0);
    EXPECT_EQ(pc::visual_page(), 0);
    EXPECT_EQ(pc::page_pixel(1, 10, 10), 0) << "cleared";
    EXPECT_EQ(pc::palette_rgb(0), 0x000000u);
    bar(0, 0, 7, 7);
    EXPECT_EQ(pc::page_pixel(0, 3, 4), 15) << "solid fill in 15";
    // Code 0xDB is the solid block, lit in all its pixels. At the size 4 set above it would reach
    // column 131, so a dark column 108 shows that the size is back to 1.
    outtextxy(100, 100, "\xDB");
    EXPECT_EQ(pc::page_pixel(0, 100, 100), 15) << "text in 15";
    EXPECT_EQ(pc::page_pixel(0, 108, 100), 0) << "text size 1";
}

TEST_F(Graphics, PagesDrawWhileTheOtherShows) {
    ASSERT_EQ(open(EGA), grOk);
    setactivepage(1);
    // Taken after the page change, so that the pixel drawn next is the only thing that could move
    // the generation.
    const auto generation = pc::video_generation();
    putpixel(1, 1, 12);
    EXPECT_EQ(pc::video_generation(), generation) << "hidden page drawn";
    EXPECT_EQ(pc::page_pixel(0, 1, 1), 0);
    EXPECT_EQ(pc::page_pixel(1, 1, 1), 12);
    setvisualpage(1);
    EXPECT_NE(pc::video_generation(), generation);
    pc::Frame frame;
    pc::capture_frame(frame);
    // Index 641 is row 1, column 1, where the pixel was drawn. Colour 12 shows as light red.
    EXPECT_EQ(frame.pixels[641], 0xFF5555u);
}

TEST_F(Graphics, RestorecrtmodeTwiceChangesNothing) {
    ASSERT_EQ(open(EGA), grOk);
    restorecrtmode();
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT);
    // Text and cursor are set after the first restorecrtmode, so there is something to lose:
    // setting the text mode anew would clear the screen and send the cursor home.
    gotoxy(5, 3);
    cputs("still here");
    const std::string row = pc::text_row(3);
    const int col = pc::cursor_col();
    const auto generation = pc::video_generation();
    restorecrtmode();
    EXPECT_EQ(pc::text_row(3), row);
    EXPECT_EQ(pc::cursor_col(), col);
    EXPECT_EQ(pc::video_generation(), generation);
}

// A glyph is eight bytes, one for each row from the top, with the leftmost pixel in the highest
// bit. For 'A', code 65, row 2 is byte 522. The code must not be negative, and gx and gy must be 0
// to 7.
bool glyph_bit(int code, int gx, int gy) {
    return ((pc::FONT_8X8[std::size_t(code * 8 + gy)] >> (7 - gx)) & 1) != 0;
}

TEST_F(Graphics, TextIsScaledBySize) {
    ASSERT_EQ(open(EGA), grOk);
    setcolor(10);
    for (const int size : {1, 2, 5, 13}) {
        SCOPED_TRACE(size);
        // The sizes are drawn at the same place, so a smaller text must be gone before the next
        // one is checked.
        cleardevice();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
        outtextxy(20, 30, "AK");
        for (int ch = 0; ch < 2; ++ch) {
            const int code = "AK"[ch];
            for (int y = 0; y < 8 * size; ++y) {
                for (int x = 0; x < 8 * size; ++x) {
                    // Each font pixel becomes a block of size by size. At size 5, the point 12,7
                    // of a character belongs to font pixel 2,1.
                    const bool expected = glyph_bit(code, x / size, y / size);
                    ASSERT_EQ(pc::page_pixel(0, 20 + ch * 8 * size + x, 30 + y), expected ? 10 : 0)
                        << "x " << x << " y " << y;
                }
            }
        }
    }
}

TEST_F(Graphics, TextDrawsGlyphPixelsOnlyAndClips) {
    ASSERT_EQ(open(EGA), grOk);
    setfillstyle(SOLID_FILL, 1);
    // With the screen in 1, a text that also painted its background would leave zeros between the
    // lit pixels.
    bar(0, 0, 639, 349);
    setcolor(14);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 13);
    outtextxy(-45, -20, "O");
    for (int y = 0; y < 8 * 13 - 20; ++y) {
        for (int x = 0; x < 8 * 13 - 45; ++x) {
            // The offsets undo the start at -45,-20: screen point 0,0 falls in font column 45 / 13
            // = 3 and row 20 / 13 = 1, so the clipped character must begin partway through a
            // block.
            const bool expected = glyph_bit('O', (x + 45) / 13, (y + 20) / 13);
            ASSERT_EQ(pc::page_pixel(0, x, y), expected ? 14 : 1) << "x " << x << " y " << y;
        }
    }
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 5);
    // At size 5 a character is 40 pixels wide: the first ends exactly at column 639 and the other
    // three are wholly off the right edge. Of its 40 rows, 20 fit above the bottom.
    outtextxy(600, 330, "WWWW");
    EXPECT_EQ(pc::page_pixel(0, 639, 349), 1) << "row 19 of a 40-pixel glyph is beyond row 349";
}

TEST(Fonts, DoubleAndSingleBoxCornersDiffer) {
    struct Case {
        const char* name;
        const std::uint8_t* font;
        int height;
    };
    const Case cases[] = {{"8x8", pc::FONT_8X8.data(), 8}, {"8x14", pc::FONT_8X14.data(), 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cuts out one character's rows. A character takes as many bytes as the font is high, so
        // the same code lies at a different offset in the two fonts.
        const auto glyph = [&](int code) {
            return std::vector<std::uint8_t>(c.font + code * c.height,
                                             c.font + (code + 1) * c.height);
        };
        EXPECT_NE(glyph(0xC9), glyph(0xDA)) << "double and single top-left corner";
        EXPECT_NE(glyph(0xCD), glyph(0xC4)) << "double and single horizontal";
        // The double horizontal line has two lit rows with a dark one between.
        const auto double_line = glyph(0xCD);
        // A byte of 0xFF is a row lit across its full width, which lets the line join up with its
        // neighbours.
        EXPECT_EQ(std::count(double_line.begin(), double_line.end(), 0xFF), 2);
        EXPECT_EQ(glyph(0xFF), std::vector<std::uint8_t>(std::size_t(c.height), 0));
        EXPECT_NE(glyph('A'), glyph('B'));
    }
}

} // namespace
