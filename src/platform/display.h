// What the monitor shows: the visible screen of the present mode as RGB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row
};

// Bumped by every change to what the screen shows (mode, pixels, palette, text, cursor); a
// backend redraws when it moves.
std::uint64_t video_generation();
void mark_video_changed();

// The visible screen: the text screen in its font (8x14 cells on EGA, 8x8 on CGA, with the
// cursor when it shows), or the visual graphics page through the palette.
void capture_frame(Frame& frame);

} // namespace pc
