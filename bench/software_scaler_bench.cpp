// How long our own scaler takes to draw the picture into a window's pixels, for the cases the
// window meets: a whole new picture, a palette entry recoloured on some rows (the title's final
// wait), and nothing changed.
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/software_scaler.h"

namespace {

constexpr int REPEATS = 200;
constexpr int FRAME_W = 640;
constexpr int FRAME_H = 350;
// Rows of the frame that use the recoloured entry, as the title's name does.
constexpr int NAME_FIRST_ROW = 100;
constexpr int NAME_ROWS = 92;

pc::IndexedFrame title_like_frame() {
    pc::IndexedFrame frame;
    frame.width = FRAME_W;
    frame.height = FRAME_H;
    frame.indices.assign(std::size_t(FRAME_W * FRAME_H), 1);
    for (int y = NAME_FIRST_ROW; y < NAME_FIRST_ROW + NAME_ROWS; ++y) {
        for (int x = 0; x < FRAME_W; x += 3) {
            frame.indices[std::size_t(y * FRAME_W + x)] = 0;
        }
    }
    for (int i = 0; i < 16; ++i) {
        frame.palette[std::size_t(i)] = std::uint32_t(i) * 0x0F0F0F;
    }
    return frame;
}

template <typename Fn> double microseconds_each(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < REPEATS; ++i) {
        fn(i);
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / REPEATS;
}

} // namespace

int main() {
    for (const pc::Rect window : {pc::Rect{0, 0, 1280, 960}, pc::Rect{0, 0, 1000, 700}}) {
        std::vector<std::uint32_t> pixels(std::size_t(window.w * window.h));
        pc::IndexedFrame frame = title_like_frame();
        pc::SoftwareScaler scaler;
        const auto draw = [&] { scaler.draw(frame, pixels.data(), window.w, window.w, window.h); };
        const double fresh = microseconds_each([&](int) {
            scaler.forget();
            draw();
        });
        const double recoloured = microseconds_each([&](int i) {
            frame.palette[0] = std::uint32_t(i) * 0x010203 & 0xFFFFFF;
            draw();
        });
        const double unchanged = microseconds_each([&](int) { draw(); });
        std::printf("window %dx%d: whole picture %.0f us, entry 0 recoloured on %d of %d rows "
                    "%.0f us, nothing changed %.0f us\n",
                    window.w, window.h, fresh, NAME_ROWS, FRAME_H, recoloured, unchanged);
    }
    return 0;
}
