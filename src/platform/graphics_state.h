// The graphics library's inner state, shared by its mode and drawing halves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc::gfx {

constexpr int PATTERN_SIZE = 8;
constexpr int MAX_TEXT_SIZE = 13;

struct State {
    bool driver_registered[2] = {false, false}; // EGA, CGA
    bool open = false;
    bool cga = false;
    bool graphics_on = false;
    int result = 0;
    int height = 0;
    int pages = 1;
    std::array<std::vector<std::uint8_t>, 2> page; // one palette index per pixel
    int background = 0;                            // default colour shown for palette entry 0
    int colour = 15;
    int fill_pattern = 1;
    int fill_colour = 15;
    int text_size = 1;
    int active = 0;
    int visual = 0;
};

State& state();

// The pixel value a drawing colour gives in the present mode: 0..15 on EGA, 0 or 1 on CGA.
std::uint8_t pixel_value(int colour);
// A pixel of the active page, clipped at the screen edges.
void plot(int x, int y, std::uint8_t value);
// After drawing on the active page: the monitor changes only when that page is shown.
void active_page_drawn();

} // namespace pc::gfx
