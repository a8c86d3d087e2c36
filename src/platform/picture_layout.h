// Where the picture of a 4:3 monitor goes in a window, and the window's first size.
#pragma once

namespace pc {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The monitor's picture: the largest 4:3 rectangle, or a whole multiple of 640x480 where one fits
// and is nearly as large; centred, the rest black.
Rect picture_rect(int window_w, int window_h);

// A first window: the largest whole multiple of 640x480 within the screen's usable area (the
// desktop less its panels), at least 640x480.
Rect first_window_size(int usable_w, int usable_h);

// The smallest window, and a screenshot's picture: the monitor's 640x480.
Rect monitor_size();

// Whole-number enlargement of a frame that stays within the picture on each axis (at least 1):
// the picture is drawn sharp to that size first, so that only the last, partial step blends.
int whole_scale(int picture, int frame);

} // namespace pc
