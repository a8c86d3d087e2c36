/*
 * Checks the software scaler's pixels against two models and its redrawing against what a change
 * can reach. One model computes the renderer's linear filter in floating point and allows a small
 * rounding difference; the other repeats the scaler's integer mixing and must match exactly. The
 * redraw tests keep one scaler and one window through several drawings, because the scaler
 * compares a frame with the one it drew before and reports the rectangles it rewrote. Frames are
 * random but seeded, so a failure repeats.
 */
#include "platform/software_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/picture_layout.h"

namespace {

// A blend may round differently from the renderer's arithmetic by this much in a channel.
constexpr int BLEND_TOLERANCE = 2;

// The same seed gives the same frame in every run. Indices stay below 16, within the entries that
// the tests recolour, and colours use the low 24 bits.
pc::IndexedFrame random_frame(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    pc::IndexedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.indices.resize(std::size_t(width * height));
    for (std::uint8_t& index : frame.indices) {
        index = std::uint8_t(random() % 16);
    }
    for (std::uint32_t& colour : frame.palette) {
        colour = random() & 0xFFFFFF;
    }
    return frame;
}

// Shifts of 0, 8 and 16 pick the three colour bytes; the result is a double so that blending loses
// nothing before the final rounding.
double channel(std::uint32_t colour, int shift) {
    return double((colour >> shift) & 0xFF);
}

// The renderer's sampling as OpenGL defines it for a linear filter: pixel centres, edges clamped,
// from the frame enlarged sharp by whole numbers first.
struct Sample {
    // Near and far are frame pixels along one axis, and far_share is the part of the colour taken
    // from far, from 0 to just under 1.
    int near;
    int far;
    double far_share;
};

// Takes 350 frame rows on 960 picture rows: scale is 2 and sharp 700. Row 1 lies at 1.5 * 700 /
// 960 - 0.5 = 0.59, between sharp rows 0 and 1, which are both frame row 0, so its colour stays
// pure. Row 2 lies at 1.32, between sharp rows 1 and 2, and blends 32% of frame row 1 into row 0.
Sample sample(int i, int picture, int frame) {
    // A picture smaller than the frame divides to 0, as 240 / 350 does; the 1 keeps the frame at
    // its own size and avoids a division by zero below.
    const int scale = std::max(1, picture / frame);
    const int sharp = frame * scale;
    const double at = (i + 0.5) * sharp / picture - 0.5;
    // When enlarging, the first centres can fall before the first sharp pixel: row 0 of the
    // example lies at -0.14. Those take pixel 0 alone, with no share of its neighbour.
    const int near = std::max(0, int(std::floor(at)));
    const double share = at < 0 ? 0.0 : at - std::floor(at);
    // Past the last centre there is no further pixel, so near and far become the same one.
    const int far = std::min(near + 1, sharp - 1);
    // Dividing by scale turns positions in the enlarged frame back into frame pixels.
    return {near / scale, far / scale, share};
}

// Blends two pixels across on each of two rows, then the two results down. All of it stays in
// floating point and is rounded once a channel, whereas the scaler rounds after each mix;
// BLEND_TOLERANCE covers that difference.
std::uint32_t reference_pixel(const pc::IndexedFrame& frame, const pc::Rect& picture, int x,
                              int y) {
    const Sample sx = sample(x, picture.w, frame.width);
    const Sample sy = sample(y, picture.h, frame.height);
    const auto colour = [&](int fx, int fy) {
        return frame.palette[frame.indices[std::size_t(fy * frame.width + fx)]];
    };
    std::uint32_t out = 0;
    for (const int shift : {0, 8, 16}) {
        const double top = channel(colour(sx.near, sy.near), shift) * (1 - sx.far_share) +
                           channel(colour(sx.far, sy.near), shift) * sx.far_share;
        const double bottom = channel(colour(sx.near, sy.far), shift) * (1 - sx.far_share) +
                              channel(colour(sx.far, sy.far), shift) * sx.far_share;
        const double mixed = top * (1 - sy.far_share) + bottom * sy.far_share;
        out |= std::uint32_t(std::lround(mixed)) << shift;
    }
    return out;
}

int largest_channel_difference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (const int shift : {0, 8, 16}) {
        // Each byte is taken out and made an int before subtracting, so one channel cannot borrow
        // from another and a negative difference is not wrapped.
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
    return largest;
}

// A window's pixels row by row without padding. The fill 0xDEADBE is neither black nor a likely
// colour, so a pixel the scaler failed to write shows up.
struct Window {
    int w;
    int h;
    std::vector<std::uint32_t> pixels;
    explicit Window(int width, int height)
        : w(width), h(height), pixels(std::size_t(width * height), 0xDEADBE) {}
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * w + x)]; }
};

struct PictureCase {
    std::string name;
    int frame_w;
    int frame_h;
    int window_w;
    int window_h;
};

// Draws each frame once in a new window and judges every pixel: black outside the picture, within
// the tolerance inside it, and exact where no blending takes part.
TEST(SoftwareScaler, DrawsTheRenderersPictureSharpThenBlended) {
    const std::vector<PictureCase> cases{
        {"EGA screen, 1280x960: twice across, 350 to 960 blended", 640, 350, 1280, 960},
        {"CGA screen, 1280x960: 200 to 960 by four, then blended", 640, 200, 1280, 960},
        {"EGA screen between multiples: blended both ways", 640, 350, 1000, 700},
        {"EGA screen 640x480: once across, blended down", 640, 350, 640, 480},
        {"CGA screen on a tall window, letterboxed", 640, 200, 800, 1000},
        {"EGA screen full screen on 1920x1080, pillarboxed", 640, 350, 1920, 1080},
        {"a picture smaller than the frame", 640, 350, 320, 240},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const pc::IndexedFrame frame = random_frame(c.frame_w, c.frame_h, 7);
        Window window(c.window_w, c.window_h);
        pc::SoftwareScaler scaler;
        scaler.draw(frame, window.pixels.data(), window.w, window.w, window.h);
        const pc::Rect picture = pc::picture_rect(window.w, window.h);
        int worst = 0;
        int sharp_misses = 0;
        for (int y = 0; y < window.h; ++y) {
            for (int x = 0; x < window.w; ++x) {
                const bool inside = x >= picture.x && x < picture.x + picture.w && y >= picture.y &&
                                    y < picture.y + picture.h;
                if (!inside) {
                    // The window began filled with the marker, so the bars must really be painted
                    // black. ASSERT stops at the first bad pixel instead of reporting thousands.
                    ASSERT_EQ(window.at(x, y), 0x000000u) << "black around, x " << x << " y " << y;
                    continue;
                }
                const int px = x - picture.x;
                const int py = y - picture.y;
                const std::uint32_t expected = reference_pixel(frame, picture, px, py);
                const int difference = largest_channel_difference(window.at(x, y), expected);
                worst = std::max(worst, difference);
                // A zero share on both axes means that one frame pixel alone decides the colour,
                // so the tolerance does not apply. At 1280 across from 640 the shares are all
                // zero; the blending there is down the rows.
                const bool sharp = sample(px, picture.w, frame.width).far_share == 0 &&
                                   sample(py, picture.h, frame.height).far_share == 0;
                sharp_misses += sharp && difference != 0 ? 1 : 0;
            }
        }
        EXPECT_LE(worst, BLEND_TOLERANCE) << "largest difference from the renderer's blend";
        EXPECT_EQ(sharp_misses, 0) << "pixels of one frame pixel must be its colour exactly";
    }
}

// Rows a change of frame rows must redraw: those whose sampling reaches them.
std::vector<bool> rows_reaching(const std::vector<int>& frame_rows, const pc::Rect& picture,
                                int frame_h, int window_h) {
    std::vector<bool> rows(std::size_t(window_h), false);
    for (int y = 0; y < picture.h; ++y) {
        const Sample s = sample(y, picture.h, frame_h);
        for (const int row : frame_rows) {
            // With a share of 0 the far row adds nothing to the colour, so a change in it alone
            // does not call for a redraw.
            if (s.near == row || (s.far == row && s.far_share > 0)) {
                // Picture rows start at picture.y in the window, below any bar at the top.
                rows[std::size_t(picture.y + y)] = true;
            }
        }
    }
    return rows;
}

// One edit to a drawn frame and what it may touch. The edit is a plain function pointer, so the
// lambdas capture nothing and write the frame width out as 64.
struct ChangeCase {
    std::string name;
    void (*change)(pc::IndexedFrame&);
    std::vector<int> frame_rows_changed;
    int frame_columns_changed; // the most of any run of changed rows, first change to last
};

// Draws, changes the frame and draws again with the same scaler. The reported rows must be exactly
// those the change reaches, the spans not much wider than the change, no pixel may change outside
// them, and the result must equal a drawing from nothing.
TEST(SoftwareScaler, RedrawsOnlyThePixelsAChangeReaches) {
    const int frame_w = 64;
    const int frame_h = 35;
    const std::vector<ChangeCase> cases{
        {"nothing changed", [](pc::IndexedFrame&) {}, {}, 0},
        {"one pixel of row 10", [](pc::IndexedFrame& f) { f.indices[10 * 64 + 5] ^= 1; }, {10}, 1},
        {"rows 0 and 34, the edges",
         [](pc::IndexedFrame& f) {
             // XOR with a non-zero number always gives a different index, and these values keep it
             // below 16.
             f.indices[3] ^= 2;
             f.indices[34 * 64 + 63] ^= 2;
         },
         {0, 34},
         1},
        {"columns 20 to 29 of row 12",
         [](pc::IndexedFrame& f) {
             // Two pixels in one row are covered by one stretch from first to last: 29 - 20 + 1 =
             // 10 columns.
             f.indices[12 * 64 + 20] ^= 1;
             f.indices[12 * 64 + 29] ^= 1;
         },
         {12},
         10},
        {"column 5 of row 7 and column 50 of row 8, mixed down together",
         [](pc::IndexedFrame& f) {
             // Neighbouring rows can be mixed into the same window row, so the stretch runs from
             // column 5 to column 50, 46 columns.
             f.indices[7 * 64 + 5] ^= 1;
             f.indices[8 * 64 + 50] ^= 1;
         },
         {7, 8},
         46},
        {"a palette entry used only on rows 20 and 21",
         [](pc::IndexedFrame& f) { f.palette[15] ^= 0x102030; },
         {20, 21},
         64},
        {"a palette entry no pixel uses",
         [](pc::IndexedFrame& f) { f.palette[14] = 0x123456; },
         {},
         0},
    };
    // The heights exercise different axes: 700 is 20 times the 35 frame rows while its width of
    // 933 is no multiple of 64, and 960 is no multiple of 35 while its width of 1280 is 20 times
    // 64.
    for (const int window_h : {960, 700}) {
        for (const ChangeCase& c : cases) {
            SCOPED_TRACE(c.name + ", window height " + std::to_string(window_h));
            pc::IndexedFrame frame = random_frame(frame_w, frame_h, 11);
            for (std::uint8_t& index : frame.indices) {
                index = std::uint8_t(index % 14); // entries 14 and 15 kept for the cases
            }
            // The two uses of entry 15, at columns 1 and 60. Recolouring it must redraw these two
            // rows and no others, with the whole width of 64 allowed.
            frame.indices[20 * 64 + 1] = 15;
            frame.indices[21 * 64 + 60] = 15;
            const int window_w = window_h * 4 / 3;
            Window window(window_w, window_h);
            pc::SoftwareScaler scaler;
            scaler.draw(frame, window.pixels.data(), window.w, window.w, window.h);
            c.change(frame);
            // Taken between the two drawings, so that the comparison below shows what the second
            // one wrote.
            const Window before = window;
            const std::vector<pc::RowSpan> spans =
                scaler.draw(frame, window.pixels.data(), window.w, window.w, window.h);
            std::vector<bool> reported(std::size_t(window_h), false);
            std::vector<bool> inside(window.pixels.size(), false);
            // A changed frame pixel reaches its neighbours' columns through the blend.
            const int widest = (c.frame_columns_changed + 2) * window_w / frame_w + 2;
            for (const pc::RowSpan& span : spans) {
                // For a one-pixel change in the 1280 window the bound is (1 + 2) * 1280 / 64 + 2 =
                // 62 pixels, so redrawing whole rows would fail.
                EXPECT_LE(span.width, widest) << "rows from " << span.first;
                for (int y = span.first; y < span.first + span.count; ++y) {
                    reported[std::size_t(y)] = true;
                    for (int x = span.left; x < span.left + span.width; ++x) {
                        inside[std::size_t(y * window_w + x)] = true;
                    }
                }
            }
            const pc::Rect picture = pc::picture_rect(window_w, window_h);
            // Equality works both ways: a row missed and a row redrawn for nothing both fail. With
            // no change, or an unused palette entry changed, no row may be reported.
            EXPECT_EQ(reported, rows_reaching(c.frame_rows_changed, picture, frame_h, window_h));
            int outside = 0;
            for (std::size_t i = 0; i < window.pixels.size(); ++i) {
                outside += window.pixels[i] != before.pixels[i] && !inside[i] ? 1 : 0;
            }
            EXPECT_EQ(outside, 0) << "changed pixels outside the reported rectangles";

            // A new scaler has no earlier frame to compare with and draws everything, so any stale
            // pixel left by the partial redraw shows as a difference.
            Window fresh(window_w, window_h);
            pc::SoftwareScaler fresh_scaler;
            fresh_scaler.draw(frame, fresh.pixels.data(), fresh.w, fresh.w, fresh.h);
            EXPECT_EQ(window.pixels, fresh.pixels) << "the redrawn window equals a fresh drawing";
        }
    }
}

// The scaler's own arithmetic, pixel by pixel: each frame row mixed across by its column taps,
// then two of those mixed down by the row's tap, each mix rounded to a byte.
std::uint32_t exact_pixel(const pc::IndexedFrame& frame, const pc::Tap& column, const pc::Tap& row,
                          int shift) {
    // Weights are parts of 256, and adding 128 before the shift rounds to the nearest. Mixing 100
    // and 200 at weight 64 gives (100 * 192 + 200 * 64 + 128) >> 8 = 125.
    const auto mix = [](unsigned a, unsigned b, int weight) {
        return (a * unsigned(pc::WEIGHT_ONE - weight) + b * unsigned(weight) + 128) >> 8;
    };
    const auto across = [&](int fy) {
        const auto at = [&](int fx) {
            return (frame.palette[frame.indices[std::size_t(fy * frame.width + fx)]] >> shift) &
                   0xFF;
        };
        return mix(at(column.near), at(column.far), column.far_weight);
    };
    // Across first, then down: each mix rounds, so the other order could differ by one in a
    // channel.
    return mix(across(row.near), across(row.far), row.far_weight) << shift;
}

// A frame whose rows come in runs of one to four equal rows, as a screen's letters and bands do.
pc::IndexedFrame frame_of_row_runs(int width, int height, unsigned seed) {
    pc::IndexedFrame frame = random_frame(width, height, seed);
    std::mt19937 random(seed);
    // The step is the run's length, at least 1, so the loop always moves on.
    for (int y = 0; y < height;) {
        const int run = 1 + int(random() % 4);
        // A run that would pass the last row is cut off at the frame's height.
        for (int copy = y + 1; copy < std::min(height, y + run); ++copy) {
            std::copy_n(frame.indices.begin() + y * width, width,
                        frame.indices.begin() + copy * width);
        }
        y += run;
    }
    return frame;
}

// One scaler and one window go through all the steps, so each change builds on the one before and
// meets what the scaler remembers. The match must be exact, including where equal neighbouring
// rows leave nothing to mix.
TEST(SoftwareScaler, EqualRowsDrawAsTheirMixWould) {
    struct Step {
        const char* name;
        void (*change)(pc::IndexedFrame&);
    };
    const Step steps[] = {
        {"first drawing", [](pc::IndexedFrame&) {}},
        {"an entry recoloured, as the title's flicker does",
         [](pc::IndexedFrame& f) { f.palette[0] ^= 0x405060; }},
        {"a row made equal to the one above",
         [](pc::IndexedFrame& f) {
             // Row 41 becomes a copy of row 40, and the next step changes one pixel of it, so the
             // same pair of rows goes from equal to different.
             std::copy_n(f.indices.begin() + 40 * f.width, f.width,
                         f.indices.begin() + 41 * f.width);
         }},
        {"a row of a run made different",
         [](pc::IndexedFrame& f) { f.indices[std::size_t(41 * f.width + 7)] ^= 3; }},
    };
    for (const int window_h : {960, 700}) {
        pc::IndexedFrame frame = frame_of_row_runs(640, 350, 5);
        const int window_w = window_h * 4 / 3;
        Window window(window_w, window_h);
        pc::SoftwareScaler scaler;
        const pc::Rect picture = pc::picture_rect(window_w, window_h);
        // Taken from the scaler's own axis_taps, so this test judges the mixing alone; where the
        // pixels are sampled is checked against the independent reference in the first test.
        const std::vector<pc::Tap> columns = pc::axis_taps(picture.w, frame.width);
        const std::vector<pc::Tap> rows = pc::axis_taps(picture.h, frame.height);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + ", window height " + std::to_string(window_h));
            step.change(frame);
            scaler.draw(frame, window.pixels.data(), window.w, window.w, window.h);
            int wrong = 0;
            for (int y = 0; y < picture.h; ++y) {
                for (int x = 0; x < picture.w; ++x) {
                    std::uint32_t expected = 0;
                    for (const int shift : {0, 8, 16}) {
                        expected |= exact_pixel(frame, columns[std::size_t(x)],
                                                rows[std::size_t(y)], shift);
                    }
                    wrong += window.at(picture.x + x, picture.y + y) == expected ? 0 : 1;
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels other than the scaler's mix of their frame pixels";
        }
    }
}

// A new frame size or a call to forget must bring one span over the full window height and a write
// to every pixel, bars included.
TEST(SoftwareScaler, NewSizesAndForgettingRedrawTheWholeWindow) {
    const pc::IndexedFrame ega = random_frame(640, 350, 3);
    const pc::IndexedFrame cga = random_frame(640, 200, 4);
    Window window(1280, 960);
    pc::SoftwareScaler scaler;
    // Gives the scaler a remembered frame; on a first drawing the steps below would prove nothing
    // about discarding it.
    scaler.draw(ega, window.pixels.data(), window.w, window.w, window.h);
    struct Step {
        const char* name;
        const pc::IndexedFrame& frame;
        bool forget;
    };
    const Step steps[] = {{"the frame's height changes", cga, false},
                          {"the window's pixels were lost", cga, true},
                          {"back to the first frame", ega, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Wipes the window behind the scaler's back. In the second step the frame is the same as
        // before, so without forget the scaler would find nothing changed and leave the marker
        // standing.
        std::fill(window.pixels.begin(), window.pixels.end(), 0xDEADBE);
        if (step.forget) {
            scaler.forget();
        }
        const std::vector<pc::RowSpan> spans =
            scaler.draw(step.frame, window.pixels.data(), window.w, window.w, window.h);
        // Must hold before spans[0] is read.
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].first, 0);
        EXPECT_EQ(spans[0].count, window.h);
        EXPECT_EQ(std::count(window.pixels.begin(), window.pixels.end(), 0xDEADBEu), 0)
            << "every pixel written";
    }
}

// Pixel 1 has its centre at 1.5 * 640 / 933 = 1.03 and pixel 2 at 1.71, so both take frame pixel
// 1. A far_weight of 0 means that the near pixel alone gives the colour.
TEST(SoftwareScaler, NearestTapsTakeTheFramePixelUnderEachCentre) {
    // 933 picture pixels from 640: pixel i's centre lies in frame pixel (i + 0.5) * 640 / 933.
    const std::vector<pc::Tap> taps = pc::nearest_taps(pc::axis_taps(933, 640));
    ASSERT_EQ(taps.size(), 933u);
    for (int i = 0; i < 933; ++i) {
        EXPECT_EQ(taps[std::size_t(i)].near, int((i + 0.5) * 640 / 933)) << i;
        EXPECT_EQ(taps[std::size_t(i)].far_weight, 0) << i;
    }
}

} // namespace
