#include "platform/sdl/screenshot.h"

#include <algorithm>
#include <vector>

#include "platform/picture_layout.h"

namespace sdl {
namespace {

constexpr int SCREENSHOT_SCALE = 2;
// Shares of the next sample in 1/256ths.
constexpr std::uint32_t WHOLE = 256;

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t share_b) {
    if (share_b == 0 || a == b) {
        return a;
    }
    const std::uint32_t share_a = WHOLE - share_b;
    const auto channel = [&](int shift) {
        const std::uint32_t x = (a >> shift) & 0xFF;
        const std::uint32_t y = (b >> shift) & 0xFF;
        return ((x * share_a + y * share_b + WHOLE / 2) / WHOLE) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Where output position i of out samples lies among the sharp picture's sharp samples, which
// enlarge frame samples by a whole number: the frame samples before and after it and the share
// of the next, sampling at the centres as a renderer's linear filter does.
struct Sample {
    int before;
    int after;
    std::uint32_t share_after;
};

std::vector<Sample> samples(int out, int frame) {
    const int sharp = frame * pc::whole_scale(out, frame);
    std::vector<Sample> all(static_cast<std::size_t>(out));
    for (int i = 0; i < out; ++i) {
        const double at = std::clamp((i + 0.5) * sharp / out - 0.5, 0.0, double(sharp - 1));
        const int before = int(at);
        const int after = std::min(before + 1, sharp - 1);
        const auto share = std::uint32_t((at - before) * WHOLE + 0.5);
        all[std::size_t(i)] = {before * frame / sharp, after * frame / sharp,
                               std::min(share, WHOLE - 1)};
    }
    return all;
}

} // namespace

pc::Frame monitor_picture(const pc::Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < std::size_t(frame.width) * std::size_t(frame.height)) {
        return {};
    }
    const pc::Rect monitor = pc::monitor_size();
    const int out_w = monitor.w * SCREENSHOT_SCALE;
    const int out_h = monitor.h * SCREENSHOT_SCALE;
    const std::vector<Sample> columns = samples(out_w, frame.width);
    const std::vector<Sample> rows = samples(out_h, frame.height);
    // Every frame row widened once, then the output rows blended from two of them.
    std::vector<std::uint32_t> wide(std::size_t(out_w) * std::size_t(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        const std::uint32_t* in = &frame.pixels[std::size_t(y) * std::size_t(frame.width)];
        std::uint32_t* out = &wide[std::size_t(y) * std::size_t(out_w)];
        for (int x = 0; x < out_w; ++x) {
            const Sample& c = columns[std::size_t(x)];
            out[x] = mix(in[c.before], in[c.after], c.share_after);
        }
    }
    pc::Frame picture{out_w, out_h, std::vector<std::uint32_t>(std::size_t(out_w) * out_h)};
    for (int y = 0; y < out_h; ++y) {
        const Sample& r = rows[std::size_t(y)];
        const std::uint32_t* above = &wide[std::size_t(r.before) * std::size_t(out_w)];
        const std::uint32_t* below = &wide[std::size_t(r.after) * std::size_t(out_w)];
        std::uint32_t* out = &picture.pixels[std::size_t(y) * std::size_t(out_w)];
        for (int x = 0; x < out_w; ++x) {
            out[x] = mix(above[x], below[x], r.share_after);
        }
    }
    return picture;
}

} // namespace sdl
