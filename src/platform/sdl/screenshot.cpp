#include "platform/sdl/screenshot.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/picture_layout.h"

namespace sdl {
namespace {

constexpr int SCREENSHOT_SCALE = 2;

struct Channels {
    double r, g, b;
};

Channels channels(std::uint32_t rgb) {
    return {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)};
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double share_b) {
    const Channels x = channels(a);
    const Channels y = channels(b);
    const auto one = [&](double p, double q) {
        return std::uint32_t(std::lround(p + (q - p) * share_b));
    };
    return one(x.r, y.r) << 16 | one(x.g, y.g) << 8 | one(x.b, y.b);
}

// Where output position i of out samples lies among in samples: the one before it and the share
// of the next, sampling at the centres as a renderer's linear filter does.
struct Sample {
    int before;
    int after;
    double share_after;
};

Sample sample(int i, int out, int in) {
    const double at = std::clamp((i + 0.5) * in / out - 0.5, 0.0, double(in - 1));
    const int before = int(at);
    return {before, std::min(before + 1, in - 1), at - before};
}

} // namespace

pc::Frame monitor_picture(const pc::Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < std::size_t(frame.width) * std::size_t(frame.height)) {
        return {};
    }
    const Rect monitor = monitor_size();
    const int out_w = monitor.w * SCREENSHOT_SCALE;
    const int out_h = monitor.h * SCREENSHOT_SCALE;
    const int sharp_w = frame.width * whole_scale(out_w, frame.width);
    const int sharp_h = frame.height * whole_scale(out_h, frame.height);
    const auto sharp = [&](int x, int y) {
        const int fx = x * frame.width / sharp_w;
        const int fy = y * frame.height / sharp_h;
        return frame.pixels[std::size_t(fy * frame.width + fx)];
    };
    pc::Frame picture{out_w, out_h, {}};
    picture.pixels.resize(std::size_t(out_w) * std::size_t(out_h));
    for (int y = 0; y < out_h; ++y) {
        const Sample row = sample(y, out_h, sharp_h);
        for (int x = 0; x < out_w; ++x) {
            const Sample column = sample(x, out_w, sharp_w);
            const std::uint32_t top = mix(sharp(column.before, row.before),
                                          sharp(column.after, row.before), column.share_after);
            const std::uint32_t bottom = mix(sharp(column.before, row.after),
                                             sharp(column.after, row.after), column.share_after);
            picture.pixels[std::size_t(y * out_w + x)] = mix(top, bottom, row.share_after);
        }
    }
    return picture;
}

} // namespace sdl
