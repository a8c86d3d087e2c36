// What the monitor shows: the visible screen of the present mode as RGB pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace pc {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row
};

// The same screen before its colours are looked up: a scaler can enlarge the indices and colour
// them afterwards, so that a change of the palette alone only recolours.
struct IndexedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;                   // 0..15, row by row
    std::array<std::uint32_t, EGA_COLOURS> palette = {}; // 0xRRGGBB of each index

    bool operator==(const IndexedFrame&) const = default;
};

// Bumped by every change to what the screen shows (mode, pixels, palette, text, cursor); a
// backend redraws when it moves.
std::uint64_t video_generation();
void mark_video_changed();

// The visible screen: the text screen in its font (8x14 cells on EGA, 8x8 on CGA, with the
// cursor when it shows), or the visual graphics page through the palette.
void capture_frame(Frame& frame);
void capture_indexed_frame(IndexedFrame& frame);

// Each index of an indexed frame looked up in its palette.
void colour_frame(const IndexedFrame& indexed, Frame& frame);

} // namespace pc
