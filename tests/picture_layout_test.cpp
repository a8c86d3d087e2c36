/*
 * Checks the arithmetic that fits a 4:3 picture into a window, chooses the size of the first
 * window and finds whole-number pixel scales. The functions are called with plain sizes and need
 * no window or shared state, so the cases do not depend on each other.
 */
#include "platform/picture_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LayoutCase {
    std::string name;
    int window_w;
    int window_h;
    pc::Rect picture;
};

// At 1920x1080 the largest fit would be 1440x1080, and 1280x960 is near enough to win. At 1000x700
// the multiple 640x480 is too small, so the height is filled: 700 * 4 / 3 gives 933, and (1000 -
// 933) / 2 gives x = 33.
TEST(PictureLayout, FourByThreeCentredAndWholeMultiplesWhereNearlyAsLarge) {
    const std::vector<LayoutCase> cases{
        {"exact 640x480", 640, 480, {0, 0, 640, 480}},
        {"1080p full screen takes twice 640x480", 1920, 1080, {320, 60, 1280, 960}},
        {"1440p full screen, three times", 2560, 1440, {320, 0, 1920, 1440}},
        {"a window between multiples fills its height", 1000, 700, {33, 0, 933, 700}},
        {"a tall window letterboxes above and below", 800, 1000, {0, 200, 800, 600}},
        {"smaller than 640x480", 320, 240, {0, 0, 320, 240}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const pc::Rect r = pc::picture_rect(c.window_w, c.window_h);
        EXPECT_EQ(r.x, c.picture.x);
        EXPECT_EQ(r.y, c.picture.y);
        EXPECT_EQ(r.w, c.picture.w);
        EXPECT_EQ(r.h, c.picture.h);
    }
}

TEST(PictureLayout, FirstWindowIsTheLargestWholeMultipleWithinTheUsableArea) {
    EXPECT_EQ(pc::first_window_size(1280, 990).w, 1280);
    EXPECT_EQ(pc::first_window_size(1366, 740).w, 640);
    EXPECT_EQ(pc::first_window_size(1920, 1080).w, 1280);
    EXPECT_EQ(pc::first_window_size(1920, 1080).h, 960);
    EXPECT_EQ(pc::first_window_size(3840, 2160).w, 2560);
    EXPECT_EQ(pc::first_window_size(1024, 768).w, 640);
    // An area smaller than 640x480 still gets the single size; the multiple does not drop to zero.
    EXPECT_EQ(pc::first_window_size(320, 200).w, 640);
}

// Scales round down, 960 / 350 to 2, but never below 1, as 300 / 640 shows.
TEST(PictureLayout, WholeScaleStaysWithinThePicture) {
    EXPECT_EQ(pc::whole_scale(960, 350), 2);
    EXPECT_EQ(pc::whole_scale(960, 200), 4);
    EXPECT_EQ(pc::whole_scale(1280, 640), 2);
    EXPECT_EQ(pc::whole_scale(300, 640), 1);
}

} // namespace
