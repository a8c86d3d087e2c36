// Our own enlargement of the screen into a window's pixels, for hosts whose renderer works on the
// processor (the SDL window's surface, the web page's canvas): the renderer's picture (sharp
// whole-multiple enlargement, then a linear blend to the 4:3 picture) for a few per cent of a core.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display.h"
#include "platform/picture_layout.h"

namespace pc {

// Weights are in 1/256.
constexpr int WEIGHT_ONE = 256;

// Where one picture pixel takes its colour along an axis: from frame pixel near, mixed with frame
// pixel far by far_weight (0 when the pixel is one frame pixel's, sharp).
struct Tap {
    int near = 0;
    int far = 0;
    int far_weight = 0;

    bool operator==(const Tap&) const = default;
};

// The renderer's sampling along one axis of picture_size pixels: the frame_size pixels enlarged
// by whole_scale first, then blended linearly from pixel centres, edges clamped.
std::vector<Tap> axis_taps(int picture_size, int frame_size);

// The same sampling taking each picture pixel from the frame pixel nearest its centre.
std::vector<Tap> nearest_taps(std::vector<Tap> taps);

// Where the picture goes: its rectangle for a window and a frame (window_w, window_h, frame_w,
// frame_h), within the window; and whether the last step blends or takes the nearest pixels.
struct Placement {
    std::function<pc::Rect(int, int, int, int)> rect;
    bool blend = true;
};

// Window rows [first, first + count), of which columns [left, left + width) changed.
struct RowSpan {
    int first = 0;
    int count = 0;
    int left = 0;
    int width = 0;
};

// Columns [begin, end) of a row; empty when end <= begin.
struct ColumnSpan {
    int begin = 0;
    int end = 0;

    bool empty() const { return end <= begin; }
};

class SoftwareScaler {
  public:
    // Pixels are words as the frame's palette has them (0xRRGGBB, or the bytes a canvas takes);
    // surround is black in the same words, drawn around the picture.
    explicit SoftwareScaler(std::uint32_t surround = 0x000000) : surround_(surround) {}

    // Draws frame into a window of window_w x window_h pixels, rows pitch_pixels apart: the
    // picture where picture_rect puts it, surround around. Mixes the words byte by byte. Writes
    // only the pixels that differ from the last draw, which must have gone to the same pixels,
    // and returns the runs of rows they lie in, each with the columns they lie between.
    const std::vector<RowSpan>& draw(const pc::IndexedFrame& frame, std::uint32_t* pixels,
                                     int pitch_pixels, int window_w, int window_h);
    // The window's pixels were lost: the next draw writes them all.
    void forget();
    // From the next draw on, the picture goes where placement puts it (at first as
    // pc::picture_rect does, blended); that draw writes every pixel.
    void place(Placement placement);

  private:
    void lay_out(const pc::IndexedFrame& frame, int window_w, int window_h);
    void find_changed_columns(const pc::IndexedFrame& frame);
    ColumnSpan picture_columns(ColumnSpan frame_columns) const;
    void colour_row(const pc::IndexedFrame& frame, int row, ColumnSpan columns);
    void add_changed(int row, ColumnSpan columns);

    std::uint32_t surround_;
    Placement placement_;
    int window_w_ = 0;
    int window_h_ = 0;
    pc::Rect picture_;
    std::vector<Tap> columns_;
    // Frame pixels a picture row repeats each one, when the width is a whole multiple; else 0.
    int whole_columns_ = 0;
    // Otherwise each picture pixel's two frame pixels' colours, mixed by a weight for each byte.
    std::vector<std::uint32_t> near_colours_;
    std::vector<std::uint32_t> far_colours_;
    std::vector<std::uint8_t> column_byte_weights_;
    // For each frame column, the first picture column that takes it and the one after the last.
    std::vector<int> first_taking_;
    std::vector<int> end_taking_;
    std::vector<Tap> rows_;
    // The frame columns of each frame row that changed since the last draw.
    std::vector<ColumnSpan> changed_columns_;
    // Each frame row enlarged across and coloured: picture_.w pixels a row.
    std::vector<std::uint32_t> coloured_rows_;
    // The palette entries each frame row uses, one bit each.
    std::vector<std::uint32_t> row_colours_;
    pc::IndexedFrame drawn_; // width 0 after forget
    std::vector<RowSpan> changed_;
};

} // namespace pc
