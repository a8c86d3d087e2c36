#include "platform/picture_layout.h"

#include <algorithm>

namespace pc {
namespace {

constexpr int MONITOR_W = 640;
constexpr int MONITOR_H = 480;
// A whole multiple of 640x480 is taken when it is at least this share, in percent, of the
// largest 4:3 picture: sharper, and only a little smaller.
constexpr int WHOLE_MULTIPLE_MIN_PERCENT = 85;

} // namespace

Rect picture_rect(int window_w, int window_h) {
    const bool wide = window_w * MONITOR_H >= window_h * MONITOR_W;
    int w = wide ? window_h * MONITOR_W / MONITOR_H : window_w;
    int h = wide ? window_h : window_w * MONITOR_H / MONITOR_W;
    const int scale = std::min(window_w / MONITOR_W, window_h / MONITOR_H);
    if (scale > 0 && scale * MONITOR_W * 100 >= w * WHOLE_MULTIPLE_MIN_PERCENT) {
        w = scale * MONITOR_W;
        h = scale * MONITOR_H;
    }
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

Rect monitor_size() {
    return {0, 0, MONITOR_W, MONITOR_H};
}

Rect first_window_size(int usable_w, int usable_h) {
    const int scale = std::max(1, std::min(usable_w / MONITOR_W, usable_h / MONITOR_H));
    return {0, 0, scale * MONITOR_W, scale * MONITOR_H};
}

int whole_scale(int picture, int frame) {
    return frame <= 0 ? 1 : std::max(1, picture / frame);
}

} // namespace pc
