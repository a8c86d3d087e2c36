// Where the emulated picture goes in the window for each scaling and aspect setting.
#pragma once

#include "platform/picture_layout.h"
#include "platform/sdl/window_settings.h"

namespace sdl {

// The picture's rectangle in a window of window_w x window_h pixels for a frame of frame_w x
// frame_h pixels, centred, the rest black:
// - sharp: 4:3 as pc::picture_rect puts it; square, the largest rectangle of the frame's shape,
//   a whole multiple of the frame where one is nearly as large.
// - integer: each frame pixel a block of whole pixels (square: k x k; 4:3: k across and the
//   whole number down nearest to the 4:3 shape), the largest that fits; at least 1 x 1.
// - nearest: the largest rectangle of the shape.
pc::Rect fitted_picture(int window_w, int window_h, int frame_w, int frame_h, Scaling scaling,
                        Aspect aspect);

// Whether the last step to the picture blends neighbouring pixels (sharp) or takes the nearest.
constexpr bool blends(Scaling scaling) {
    return scaling == Scaling::sharp;
}

} // namespace sdl
