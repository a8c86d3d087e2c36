// What the monitor shows: the text screen in its font with the cursor, the graphics page, PNGs.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/font_data.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"
#include "platform/textscreen.h"
#include "support/graphics_fixture.h"

namespace {

class Display : public test::GraphicsFixture {
  protected:
    static pc::Frame capture() {
        pc::Frame frame;
        pc::capture_frame(frame);
        return frame;
    }
    // Pixels lie row by row as 0xRRGGBB. Nothing checks the range: an x past the width would read
    // from the next row.
    static std::uint32_t at(const pc::Frame& frame, int x, int y) {
        return frame.pixels[std::size_t(y * frame.width + x)];
    }
    // BIOS video function 01h sets the cursor's shape, and bit 5 of CH (0x20) turns the cursor
    // off.
    static void hide_cursor() {
        REGS regs{};
        regs.h.ah = 0x01;
        regs.h.ch = 0x20;
        int86(0x10, &regs, &regs);
    }
};

TEST_F(Display, TextScreenSizeFollowsTheAdapter) {
    struct Case {
        const char* name;
        int driver; // 0: no graphics opened yet
        int height;
    };
    const Case cases[] = {{"before initgraph", 0, 350}, {"EGA", EGA, 350}, {"CGA", CGA, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the adapter of the case before, without which the first case would not test the
        // state before any graphics were opened.
        pc::reset_graphics();
        if (c.driver != 0) {
            ASSERT_EQ(open(c.driver), grOk);
            // Back to text mode with the adapter still known: the height comes from its character
            // cell, 25 rows of 14 lines on the EGA and of 8 on the CGA.
            restorecrtmode();
        }
        const pc::Frame frame = capture();
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.pixels.size(), std::size_t(640 * c.height));
    }
}

TEST_F(Display, TextCellsDrawTheirGlyphInTheirColours) {
    // Writing moves the cursor on to the next cell, so it is hidden to leave only the text in the
    // picture.
    hide_cursor();
    // Text positions count from 1, so column 3, row 2 starts at pixel 16, 14.
    gotoxy(3, 2);
    textcolor(14 | 0x80); // the blink bit must not brighten or change the background
    textbackground(1);
    cputs("\xC9");
    const pc::Frame frame = capture();
    const int left = 2 * 8;
    const int top = 1 * 14;
    for (int gy = 0; gy < 14; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
            // A glyph is 14 bytes, one for each line from the top, with the leftmost pixel in bit
            // 7: gx 0 shifts by 7, gx 7 by 0.
            const bool set = ((pc::FONT_8X14[0xC9 * 14 + gy] >> (7 - gx)) & 1) != 0;
            ASSERT_EQ(at(frame, left + gx, top + gy), set ? 0xFFFF55u : 0x0000AAu)
                << "x " << gx << " y " << gy;
        }
    }
    EXPECT_EQ(at(frame, left + 8, top), 0x000000u) << "next cell untouched";
}

TEST_F(Display, CursorIsAnUnderlineThatBlinks) {
    gotoxy(10, 5);
    const int x = 9 * 8 + 3;
    const int underline_y = 4 * 14 + 11;
    const int above_y = 4 * 14 + 5;
    const pc::Frame shown = capture();
    EXPECT_EQ(at(shown, x, underline_y), 0xAAAAAAu);
    EXPECT_EQ(at(shown, x, above_y), 0x000000u);
    // The cursor shows for 250 ms and is dark for the next 250, so at 500 it is back.
    pc::advance_clock_to(250 * pc::NS_PER_MS);
    EXPECT_EQ(at(capture(), x, underline_y), 0x000000u) << "second half of the blink";
    pc::advance_clock_to(500 * pc::NS_PER_MS);
    EXPECT_EQ(at(capture(), x, underline_y), 0xAAAAAAu);
    // Hidden while the blink is in its visible half. In the dark half the check would pass without
    // the hiding having any effect.
    hide_cursor();
    EXPECT_EQ(at(capture(), x, underline_y), 0x000000u) << "hidden cursor";
}

TEST_F(Display, GraphicsModeShowsTheVisualPageThroughThePalette) {
    ASSERT_EQ(open(EGA), grOk);
    // Drawing has to raise this number, so it is read before the bar and compared after.
    const auto generation = pc::video_generation();
    setfillstyle(SOLID_FILL, 6);
    // Both corners belong to the bar: pixel 3, 3 is filled and 4, 3 is not. Colour 6 comes out as
    // the palette's brown, 0xAA5500.
    bar(0, 0, 3, 3);
    EXPECT_GT(pc::video_generation(), generation);
    const pc::Frame frame = capture();
    EXPECT_EQ(frame.height, 350);
    EXPECT_EQ(at(frame, 3, 3), 0xAA5500u);
    EXPECT_EQ(at(frame, 4, 3), 0x000000u);
}

// The file as libpng reads it back: RGBA pixels, 0xAARRGGBB, or nothing if it is no PNG.
struct ReadBack {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

std::optional<ReadBack> read_png(const std::string& path) {
    // libpng's simplified reader needs a zeroed structure with the version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return std::nullopt;
    image.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB
    ReadBack back{int(image.width), int(image.height), {}};
    // libpng writes into this buffer without knowing its size, so it must hold the whole picture.
    // The row stride of 0 below means rows without padding.
    back.argb.resize(std::size_t(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, back.argb.data(), 0, nullptr) == 0)
        return std::nullopt;
    return back;
}

TEST_F(Display, PngHoldsTheFramePixels) {
    pc::Frame frame;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    const std::string path = ::testing::TempDir() + "display_test.png";
    struct Case {
        const char* name;
        pc::PngLook look;
        std::vector<std::uint32_t> argb;
    };
    const std::vector<Case> cases = {
        {"opaque", {}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 0xFFFFFFFF, 0xFF000000}},
        {"white transparent",
         {.transparent_rgb = 0xFFFFFF},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 0x00000000, 0xFF000000}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pc::write_png(path, frame, c.look)) << c.name;
        EXPECT_FALSE(std::ifstream(path + ".new")) << c.name << ": the partial file is left";
        const auto back = read_png(path);
        // Removed before the checks, so that a failed one leaves no file behind for the next case
        // or run.
        std::remove(path.c_str());
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->width, 3) << c.name;
        EXPECT_EQ(back->height, 2) << c.name;
        for (std::size_t i = 0; i < c.argb.size(); ++i) {
            // Alpha is the top byte. The white pixel, index 4, is expected as 0 in the second
            // case, whatever colour the file keeps under its zero alpha.
            const std::uint32_t alpha = back->argb[i] >> 24;
            // A transparent pixel's colour means nothing.
            EXPECT_EQ(alpha == 0 ? 0 : back->argb[i], c.argb[i]) << c.name << ", pixel " << i;
        }
    }
}

// A screen of a few colours is compressed: an EGA picture of bars is far below its raw size.
TEST_F(Display, PngIsCompressed) {
    pc::Frame frame;
    frame.width = 640;
    frame.height = 350;
    // Tiles of 40 by 25 pixels in two alternating colours, so pixel 0 is blue and pixel 40, the
    // first of the next tile, is yellow.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            frame.pixels.push_back((x / 40 + y / 25) % 2 == 0 ? 0x0000AA : 0xFFFF55);
    const std::string path = ::testing::TempDir() + "display_test_bars.png";
    ASSERT_TRUE(pc::write_png(path, frame));
    // Opened at its end, so that the position is the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = std::size_t(in.tellg());
    const auto back = read_png(path);
    std::remove(path.c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->argb[0], 0xFF0000AAu);
    EXPECT_EQ(back->argb[40], 0xFFFFFF55u);
    // The limit is a hundredth of the raw RGB size: 672000 / 100 = 6720 bytes.
    EXPECT_LT(size, 640u * 350u * 3u / 100u) << "bytes for a picture of bars";
}

// Each call has one thing wrong: a good frame with a bad path, then a good path with a frame that
// has no pixels.
TEST_F(Display, PngRefusesAnUnwritablePathOrAnEmptyFrame) {
    pc::Frame frame;
    frame.width = 1;
    frame.height = 1;
    frame.pixels = {0};
    EXPECT_FALSE(pc::write_png("/nonexistent-dir/x.png", frame));
    EXPECT_FALSE(pc::write_png(::testing::TempDir() + "empty.png", pc::Frame{}));
}

} // namespace
