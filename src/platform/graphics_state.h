// The graphics library's inner state, shared by its mode and drawing halves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics.h"

namespace pc::gfx {

constexpr int PATTERN_SIZE = 8;
constexpr int MAX_TEXT_SIZE = 13;
constexpr int EGA_PLANES = 4;
// One plane's row of a page, as the adapters hold it: 8 pixels a byte, bit 7 leftmost.
constexpr int ROW_BYTES = SCREEN_WIDTH / 8;

struct State {
    bool driver_registered[2] = {false, false}; // EGA, CGA
    bool open = false;
    bool cga = false;
    bool graphics_on = false;
    int result = 0;
    int height = 0;
    int pages = 1;
    int planes = 1; // 4 on EGA, where bit p of a pixel's palette index lies in plane p; 1 on CGA
    // Row after row, each the planes' ROW_BYTES bytes from plane 0 up.
    std::array<std::vector<std::uint8_t>, 2> page;
    int background = 0; // default colour shown for palette entry 0
    int colour = 15;
    int fill_pattern = 1;
    int fill_colour = 15;
    int text_size = 1;
    int active = 0;
    int visual = 0;
};

// The library's one state, inline so that drawing reaches it without a call.
inline State the_state;
inline State& state() {
    return the_state;
}

// The pixel value a drawing colour gives in the present mode: 0..15 on EGA, 0 or 1 on CGA.
std::uint8_t pixel_value(int colour);
// Plane plane's row y of page page; both in range.
inline std::uint8_t* plane_row(int page, int y, int plane) {
    State& s = state();
    return s.page[std::size_t(page)].data() +
           (std::size_t(y) * std::size_t(s.planes) + std::size_t(plane)) * ROW_BYTES;
}
// putimage with COPY_PUT of an image of width (1..57) by height pixels whose rows all lie in its
// buffer and whose columns all lie on the screen, from words kept for its bytes and its left
// edge's place in a byte; false, drawing nothing, for any other image or place.
bool put_image_shifted(int left, int top, std::span<const std::uint8_t> image, long width,
                       long height);
// After drawing on the active page: the monitor changes only when that page is shown.
void active_page_drawn();

} // namespace pc::gfx
