// Screenshots as the window shows the picture: 1280x960 whatever the mode, columns doubled
// pixel for pixel, rows enlarged sharp and blended only between neighbours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/screenshot.h"

namespace {

std::uint32_t at(const pc::Frame& frame, int x, int y) {
    return frame.pixels[std::size_t(y * frame.width + x)];
}

// A frame of the mode's size: black, with one white row and one white column.
pc::Frame frame_with_lines(int width, int height, int white_row, int white_column) {
    pc::Frame frame{width, height, std::vector<std::uint32_t>(std::size_t(width * height), 0)};
    for (int x = 0; x < width; ++x)
        frame.pixels[std::size_t(white_row * width + x)] = 0xFFFFFF;
    for (int y = 0; y < height; ++y)
        frame.pixels[std::size_t(y * width + white_column)] = 0xFFFFFF;
    return frame;
}

TEST(Screenshot, ModesBecome1280x960WithSharpColumnsAndRowsInPlace) {
    struct Case {
        const char* name;
        int height;
        int white_row;
    };
    for (const Case& c : {Case{"EGA", 350, 100}, Case{"CGA", 200, 50}, Case{"text 8x8", 200, 0},
                          Case{"EGA last row", 350, 349}}) {
        SCOPED_TRACE(c.name);
        const pc::Frame picture =
            sdl::monitor_picture(frame_with_lines(640, c.height, c.white_row, 300));
        ASSERT_EQ(picture.width, 1280);
        ASSERT_EQ(picture.height, 960);
        // Column 300 is exactly columns 600 and 601: no blending across (away from the row).
        for (int y : c.white_row < c.height / 2 ? std::vector{700, 959} : std::vector{0, 300}) {
            EXPECT_EQ(at(picture, 599, y) == 0xFFFFFF, false) << "y " << y;
            EXPECT_EQ(at(picture, 600, y), 0xFFFFFFu) << "y " << y;
            EXPECT_EQ(at(picture, 601, y), 0xFFFFFFu) << "y " << y;
        }
        // The white row shows where 4:3 puts it, fully white at its centre, and nowhere far off.
        const double centre = (c.white_row + 0.5) * 960 / c.height;
        EXPECT_EQ(at(picture, 10, int(centre)), 0xFFFFFFu);
        const double row_px = 960.0 / c.height;
        for (int y = 0; y < 960; ++y) {
            if (y + 0.5 < centre - row_px || y + 0.5 > centre + row_px) {
                ASSERT_EQ(at(picture, 10, y), 0u) << "row " << y;
            }
        }
    }
}

// Only the last, partial step blends: every one of 350 alternating rows keeps output rows of its
// own colour, with at most two blended rows between neighbours.
TEST(Screenshot, RowsBlendOnlyAtTheirEdges) {
    pc::Frame frame{640, 350, {}};
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            frame.pixels.push_back(y % 2 == 0 ? 0x0000AA : 0xFFFF55);
    const pc::Frame picture = sdl::monitor_picture(frame);
    int blended_in_a_row = 0;
    int most_blended_in_a_row = 0;
    int pure_bands = 0;
    std::uint32_t last_pure = 0;
    for (int y = 0; y < 960; ++y) {
        const std::uint32_t colour = at(picture, 0, y);
        const bool blended = colour != 0x0000AA && colour != 0xFFFF55;
        blended_in_a_row = blended ? blended_in_a_row + 1 : 0;
        most_blended_in_a_row = std::max(most_blended_in_a_row, blended_in_a_row);
        if (!blended && colour != last_pure) {
            ++pure_bands;
            last_pure = colour;
        }
    }
    EXPECT_LE(most_blended_in_a_row, 2);
    EXPECT_EQ(pure_bands, 350);
}

TEST(Screenshot, AnEmptyFrameGivesNoPicture) {
    EXPECT_EQ(sdl::monitor_picture(pc::Frame{}).pixels.size(), 0u);
}

} // namespace
