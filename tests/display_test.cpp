// What the monitor shows: the text screen in its font with the cursor, the graphics page, PNGs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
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
    static std::uint32_t at(const pc::Frame& frame, int x, int y) {
        return frame.pixels[std::size_t(y * frame.width + x)];
    }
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
        pc::reset_graphics();
        if (c.driver != 0) {
            ASSERT_EQ(open(c.driver), grOk);
            restorecrtmode();
        }
        const pc::Frame frame = capture();
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.pixels.size(), std::size_t(640 * c.height));
    }
}

TEST_F(Display, TextCellsDrawTheirGlyphInTheirColours) {
    hide_cursor();
    gotoxy(3, 2);
    textcolor(14 | 0x80); // the blink bit must not brighten or change the background
    textbackground(1);
    cputs("\xC9");
    const pc::Frame frame = capture();
    const int left = 2 * 8;
    const int top = 1 * 14;
    for (int gy = 0; gy < 14; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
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
    pc::advance_clock_to(250 * pc::NS_PER_MS);
    EXPECT_EQ(at(capture(), x, underline_y), 0x000000u) << "second half of the blink";
    pc::advance_clock_to(500 * pc::NS_PER_MS);
    EXPECT_EQ(at(capture(), x, underline_y), 0xAAAAAAu);
    hide_cursor();
    EXPECT_EQ(at(capture(), x, underline_y), 0x000000u) << "hidden cursor";
}

TEST_F(Display, GraphicsModeShowsTheVisualPageThroughThePalette) {
    ASSERT_EQ(open(EGA), grOk);
    const auto generation = pc::video_generation();
    setfillstyle(SOLID_FILL, 6);
    bar(0, 0, 3, 3);
    EXPECT_GT(pc::video_generation(), generation);
    const pc::Frame frame = capture();
    EXPECT_EQ(frame.height, 350);
    EXPECT_EQ(at(frame, 3, 3), 0xAA5500u);
    EXPECT_EQ(at(frame, 4, 3), 0x000000u);
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | std::uint32_t(b[at + 3]);
}

TEST_F(Display, PngHoldsTheFramePixels) {
    pc::Frame frame;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    const std::string path = ::testing::TempDir() + "display_test.png";
    ASSERT_TRUE(pc::write_png(path, frame));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    std::remove(path.c_str());

    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8), signature);
    EXPECT_EQ(be32(png, 8), 13u) << "IHDR length";
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), 3u);
    EXPECT_EQ(be32(png, 20), 2u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 2) << "RGB";
    EXPECT_EQ(be32(png, 29), 0x1216F14Du) << "crc32 of the IHDR chunk";

    // IDAT: zlib header, one stored block, the rows with filter byte 0.
    EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
    const std::size_t data = 41 + 2 + 5;
    const std::vector<std::uint8_t> rows = {0, 0xFF, 0,    0,    0,    0xFF, 0,    0, 0, 0xFF,
                                            0, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    EXPECT_EQ(png[41 + 2], 1) << "final stored block";
    EXPECT_EQ(
        std::vector<std::uint8_t>(png.begin() + long(data), png.begin() + long(data + rows.size())),
        rows);
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

TEST_F(Display, PngRefusesAnUnwritablePathOrAnEmptyFrame) {
    pc::Frame frame;
    frame.width = 1;
    frame.height = 1;
    frame.pixels = {0};
    EXPECT_FALSE(pc::write_png("/nonexistent-dir/x.png", frame));
    EXPECT_FALSE(pc::write_png(::testing::TempDir() + "empty.png", pc::Frame{}));
}

} // namespace
