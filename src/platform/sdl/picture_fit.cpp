#include "platform/sdl/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace sdl {
namespace {

// A whole multiple is taken when it is at least this share, in percent, of the largest picture.
constexpr int WHOLE_MULTIPLE_MIN_PERCENT = 85;

pc::Rect centred(int window_w, int window_h, int w, int h) {
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

// The largest rectangle of shape_w:shape_h within the window.
pc::Rect largest_of_shape(int window_w, int window_h, int shape_w, int shape_h) {
    const bool wide = std::int64_t(window_w) * shape_h >= std::int64_t(window_h) * shape_w;
    const int w = wide ? int(std::int64_t(window_h) * shape_w / shape_h) : window_w;
    const int h = wide ? window_h : int(std::int64_t(window_w) * shape_h / shape_w);
    return centred(window_w, window_h, w, h);
}

// Rows of whole pixels for each frame row with k columns for each frame pixel: as near to the
// 4:3 monitor's shape as whole numbers go.
int rows_for_four_three(int k, int frame_w, int frame_h) {
    const pc::Rect monitor = pc::monitor_size();
    const double exact =
        double(k) * frame_w * monitor.h / (double(monitor.w) * std::max(1, frame_h));
    return std::max(1, int(std::lround(exact)));
}

} // namespace

pc::Rect fitted_picture(int window_w, int window_h, int frame_w, int frame_h, Scaling scaling,
                        Aspect aspect) {
    if (frame_w <= 0 || frame_h <= 0) {
        return pc::picture_rect(window_w, window_h);
    }
    const pc::Rect monitor = pc::monitor_size();
    const bool square = aspect == Aspect::square;
    switch (scaling) {
    case Scaling::sharp: {
        if (!square) {
            return pc::picture_rect(window_w, window_h);
        }
        const pc::Rect largest = largest_of_shape(window_w, window_h, frame_w, frame_h);
        const int k = std::min(window_w / frame_w, window_h / frame_h);
        if (k > 0 && k * frame_w * 100 >= largest.w * WHOLE_MULTIPLE_MIN_PERCENT) {
            return centred(window_w, window_h, k * frame_w, k * frame_h);
        }
        return largest;
    }
    case Scaling::integer: {
        int k = std::max(1, window_w / frame_w);
        while (k > 1 &&
               (square ? k : rows_for_four_three(k, frame_w, frame_h)) * frame_h > window_h) {
            --k;
        }
        const int rows = square ? k : rows_for_four_three(k, frame_w, frame_h);
        return centred(window_w, window_h, k * frame_w, rows * frame_h);
    }
    case Scaling::nearest:
        return square ? largest_of_shape(window_w, window_h, frame_w, frame_h)
                      : largest_of_shape(window_w, window_h, monitor.w, monitor.h);
    }
    return pc::picture_rect(window_w, window_h);
}

} // namespace sdl
