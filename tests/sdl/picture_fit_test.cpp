// Where each scaling and aspect puts the picture, and the window keys' steps.
#include <gtest/gtest.h>

#include "platform/sdl/picture_fit.h"
#include "platform/sdl/window_events.h"

namespace {

using sdl::Aspect;
using sdl::Scaling;

TEST(PictureFit, EachScalingAndAspectPlacesThePicture) {
    struct Case {
        int window_w, window_h, frame_w, frame_h;
        Scaling scaling;
        Aspect aspect;
        pc::Rect picture;
    };
    const Case cases[] = {
        // sharp 4:3 is the monitor's picture as before
        {1280, 960, 640, 350, Scaling::sharp, Aspect::four_three, {0, 0, 1280, 960}},
        {1000, 700, 640, 350, Scaling::sharp, Aspect::four_three, {33, 0, 933, 700}},
        // sharp square: the frame's shape, a whole multiple where one is nearly as large
        {1280, 960, 640, 350, Scaling::sharp, Aspect::square, {0, 130, 1280, 700}},
        {1000, 700, 640, 350, Scaling::sharp, Aspect::square, {0, 77, 1000, 546}},
        // integer: whole blocks, borders around; on 640x350, 2 columns want 3 rows (2.74
        // rounded), too tall for 960: one each

        {1280, 960, 640, 350, Scaling::integer, Aspect::four_three, {320, 305, 640, 350}},
        {1280, 1100, 640, 350, Scaling::integer, Aspect::four_three, {0, 25, 1280, 1050}},
        {1280, 960, 640, 350, Scaling::integer, Aspect::square, {0, 130, 1280, 700}},
        // CGA's 640x200: 2 rows a row (2.4 rounded); 2 columns would want 5 rows, too tall
        {1280, 960, 640, 200, Scaling::integer, Aspect::four_three, {320, 280, 640, 400}},
        {700, 500, 640, 350, Scaling::integer, Aspect::square, {30, 75, 640, 350}},
        // nearest: the largest rectangle of the shape, no whole multiple
        {1000, 700, 640, 350, Scaling::nearest, Aspect::four_three, {33, 0, 933, 700}},
        {1300, 960, 640, 350, Scaling::nearest, Aspect::four_three, {10, 0, 1280, 960}},
        {1000, 700, 640, 350, Scaling::nearest, Aspect::square, {0, 77, 1000, 546}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h) + " scaling " +
                     std::to_string(int(c.scaling)) + " aspect " + std::to_string(int(c.aspect)));
        const pc::Rect r =
            sdl::fitted_picture(c.window_w, c.window_h, c.frame_w, c.frame_h, c.scaling, c.aspect);
        EXPECT_EQ(r.x, c.picture.x);
        EXPECT_EQ(r.y, c.picture.y);
        EXPECT_EQ(r.w, c.picture.w);
        EXPECT_EQ(r.h, c.picture.h);
    }
}

TEST(WindowKeys, VolumeStepsStayWithinTheirRangeAndScalingCycles) {
    EXPECT_EQ(sdl::stepped_volume(100, false), 100);
    EXPECT_EQ(sdl::stepped_volume(100, true), 90);
    EXPECT_EQ(sdl::stepped_volume(5, true), 0);
    EXPECT_EQ(sdl::stepped_volume(0, true), 0);
    EXPECT_EQ(sdl::stepped_volume(95, false), 100);
    EXPECT_EQ(sdl::next_scaling(Scaling::sharp), Scaling::integer);
    EXPECT_EQ(sdl::next_scaling(Scaling::integer), Scaling::nearest);
    EXPECT_EQ(sdl::next_scaling(Scaling::nearest), Scaling::sharp);
    sdl::WindowSettings settings;
    settings.volume_percent = 60;
    EXPECT_FLOAT_EQ(sdl::sound_gain(settings, false), 0.6f);
    EXPECT_FLOAT_EQ(sdl::sound_gain(settings, true), 0.0f);
    settings.mute = true;
    EXPECT_FLOAT_EQ(sdl::sound_gain(settings, false), 0.0f);
}

} // namespace
