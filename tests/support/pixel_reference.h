// The graphics library's drawing done one pixel at a time on a page of one palette index per
// pixel: the reference that the library's drawing by bytes must match pixel for pixel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace test {

using FillRows = std::array<std::uint8_t, 8>; // a fill pattern's rows, bit 7 leftmost

class PixelPage {
  public:
    // A page of the mode: EGA (350 rows, 4 planes) or CGA (200 rows, 1 plane), all 0.
    explicit PixelPage(bool cga);

    std::uint8_t at(int x, int y) const;
    // Row y's SCREEN_WIDTH pixels; y in range.
    const std::uint8_t* row(int y) const {
        return pixels_.data() + std::size_t(y) * std::size_t(SCREEN_WIDTH_PIXELS);
    }
    int height() const { return height_; }
    // A pixel, clipped at the screen's edges.
    void plot(int x, int y, std::uint8_t value);
    // putimage with op COPY_PUT, XOR_PUT, OR_PUT, AND_PUT or NOT_PUT (others copy).
    void put_image(int left, int top, std::span<const std::uint8_t> image, int op);
    // bar: pattern bits in ink, clear bits in palette entry 0, corners inclusive.
    void fill(int left, int top, int right, int bottom, const FillRows& pattern, int colour);
    // line: Bresenham's from (x1, y1) to (x2, y2), both ends included, each pixel clipped.
    void line(int x1, int y1, int x2, int y2, int colour);
    // rectangle: the four sides as lines.
    void rectangle(int left, int top, int right, int bottom, int colour);
    // bar3d: the fill, then in colour the outline, the side of the given depth and, with
    // topflag, the top face.
    void bar3d(int left, int top, int right, int bottom, int depth, bool topflag,
               const FillRows& pattern, int fill_colour, int colour);
    // outtextxy in the 8x8 font at text size size.
    void text(int x, int y, const char* text, int size, int colour);

  private:
    static constexpr int SCREEN_WIDTH_PIXELS = 640;
    std::uint8_t value_of(int colour) const;

    bool cga_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace test
