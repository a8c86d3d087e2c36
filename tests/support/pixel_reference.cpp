/*
 * Builds each shape from single-pixel writes into an array of one byte per pixel. The writes all
 * go through plot, which clips, so lines and text can run off the page. rectangle is made of
 * lines, and bar3d of a fill, a rectangle and more lines, with later steps drawing over earlier
 * ones. Colour numbers for fills, lines and text pass through value_of, while put_image decodes
 * its own pixels and combines them with those already on the page.
 */
#include "support/pixel_reference.h"

#include <algorithm>
#include <cstdlib>

#include "platform/font_data.h"
#include "platform/graphics.h"

namespace test {
namespace {

constexpr int BITS_PER_BYTE = 8;
constexpr std::size_t IMAGE_HEADER_BYTES = 4;

// Low byte first: 0x1A, 0x00 gives 26. The caller makes sure that both bytes exist.
unsigned read_word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return unsigned(bytes[at]) | (unsigned(bytes[at + 1]) << 8);
}

// Bit 7 is the leftmost pixel, so x = 10 is bit 5 of byte 1.
bool strip_bit(const std::uint8_t* strip, int x) {
    return ((strip[x / BITS_PER_BYTE] >> (7 - x % BITS_PER_BYTE)) & 1) != 0;
}

std::uint8_t combine(std::uint8_t screen, std::uint8_t image, int op, std::uint8_t all_planes) {
    switch (op) {
    case XOR_PUT:
        return screen ^ image;
    case OR_PUT:
        return screen | image;
    case AND_PUT:
        return screen & image;
    case NOT_PUT:
        // The complement also sets bits above the planes, so the mask is needed: image 5 gives 10
        // with four planes, and image 1 gives 0 with one.
        return std::uint8_t(~image & all_planes);
    default:
        return image;
    }
}

} // namespace

PixelPage::PixelPage(bool cga)
    : cga_(cga), height_(cga ? pc::CGA_HEIGHT : pc::EGA_HEIGHT),
      pixels_(std::size_t(pc::SCREEN_WIDTH) * std::size_t(height_), 0) {}

std::uint8_t PixelPage::at(int x, int y) const {
    if (x < 0 || x >= pc::SCREEN_WIDTH || y < 0 || y >= height_)
        return 0;
    return pixels_[std::size_t(y) * pc::SCREEN_WIDTH + std::size_t(x)];
}

void PixelPage::plot(int x, int y, std::uint8_t value) {
    if (x < 0 || x >= pc::SCREEN_WIDTH || y < 0 || y >= height_)
        return;
    pixels_[std::size_t(y) * pc::SCREEN_WIDTH + std::size_t(x)] = value;
}

// CGA has a single ink, so every nonzero colour becomes 1. EGA keeps the low four bits: 17 becomes
// 1.
std::uint8_t PixelPage::value_of(int colour) const {
    if (cga_)
        return colour != 0 ? 1 : 0;
    return std::uint8_t(colour & 0x0F);
}

void PixelPage::put_image(int left, int top, std::span<const std::uint8_t> image, int op) {
    if (image.size() < IMAGE_HEADER_BYTES)
        return;
    // The header stores width and height less one, so a stored 26 means 27 pixels.
    const std::size_t width = std::size_t(read_word(image, 0)) + 1;
    const std::size_t height = std::size_t(read_word(image, 2)) + 1;
    const std::size_t planes = cga_ ? 1 : 4;
    // Rounds up to whole bytes: 27 pixels take 4 bytes per plane, so an EGA row takes 16.
    const std::size_t strip_bytes = (width + BITS_PER_BYTE - 1) / BITS_PER_BYTE;
    const std::size_t row_bytes = strip_bytes * planes;
    // Draws just the rows whose data is complete, so a header that claims more cannot cause a read
    // past the span: 40 data bytes at 16 per row give 2 rows.
    const std::size_t rows = std::min(height, (image.size() - IMAGE_HEADER_BYTES) / row_bytes);
    // Columns off the screen are skipped: left = -5 starts at column 5, and left = 630 stops
    // before column 10.
    const std::size_t first_x = left < 0 ? std::size_t(-long(left)) : 0;
    const std::size_t last_x =
        std::min(width, std::size_t(std::max(0L, long(pc::SCREEN_WIDTH) - long(left))));
    const auto all_planes = std::uint8_t((1U << planes) - 1);
    for (std::size_t row = 0; row < rows; ++row) {
        const long y = long(top) + long(row);
        if (y < 0)
            continue;
        if (y >= height_)
            break;
        const std::uint8_t* strips = image.data() + IMAGE_HEADER_BYTES + row * row_bytes;
        for (std::size_t col = first_x; col < last_x; ++col) {
            std::uint8_t colour = 0;
            // Plane 3 comes first in the row, plane 0 last.
            for (std::size_t plane = 0; plane < planes; ++plane) {
                const bool bit = strip_bit(strips + plane * strip_bytes, int(col));
                // Each plane pushes the earlier ones up a bit, so row bits 1, 0, 1, 0 make colour
                // 10.
                colour = std::uint8_t((colour << 1) | (bit ? 1 : 0));
            }
            const int x = left + int(col);
            plot(x, int(y), combine(at(x, int(y)), colour, op, all_planes));
        }
    }
}

void PixelPage::fill(int left, int top, int right, int bottom, const FillRows& pattern,
                     int colour) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Clipping follows the swaps, since it needs ordered corners. A rectangle wholly off the page
    // ends up with an empty range and draws nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, pc::SCREEN_WIDTH - 1);
    bottom = std::min(bottom, height_ - 1);
    const std::uint8_t ink = value_of(colour);
    for (int y = top; y <= bottom; ++y) {
        // The pattern is fixed to screen coordinates, not to the rectangle's corner, so adjoining
        // fills line up: y = 10 uses row 2.
        const std::uint8_t row = pattern[std::size_t(y % 8)];
        for (int x = left; x <= right; ++x) {
            const bool set = ((row >> (7 - x % 8)) & 1) != 0;
            plot(x, y, set ? ink : std::uint8_t{0});
        }
    }
}

void PixelPage::line(int x1, int y1, int x2, int y2, int colour) {
    const std::uint8_t ink = value_of(colour);
    const long dx = std::labs(long(x2) - x1);
    // dy is kept negative, so error balances steps in x against steps in y.
    const long dy = -std::labs(long(y2) - y1);
    long error = dx + dy;
    int x = x1;
    int y = y1;
    while (true) {
        plot(x, y, ink);
        if (x == x2 && y == y2)
            break;
        // Both tests use this one value, so a pass can step in x and y together. From (0, 0) to
        // (4, 2) the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
        const long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += x1 < x2 ? 1 : -1;
        }
        if (twice <= dx) {
            error += dx;
            y += y1 < y2 ? 1 : -1;
        }
    }
}

void PixelPage::rectangle(int left, int top, int right, int bottom, int colour) {
    line(left, top, right, top, colour);
    line(right, top, right, bottom, colour);
    line(right, bottom, left, bottom, colour);
    line(left, bottom, left, top, colour);
}

void PixelPage::bar3d(int left, int top, int right, int bottom, int depth, bool topflag,
                      const FillRows& pattern, int fill_colour, int colour) {
    fill(left, top, right, bottom, pattern, fill_colour);
    rectangle(left, top, right, bottom, colour);
    // Without depth there is no side and no top face, whatever topflag says.
    if (depth == 0)
        return;
    line(right, bottom, right + depth, bottom - depth, colour);
    line(right + depth, bottom - depth, right + depth, top - depth, colour);
    if (topflag) {
        line(left, top, left + depth, top - depth, colour);
        line(left + depth, top - depth, right + depth, top - depth, colour);
        line(right, top, right + depth, top - depth, colour);
    }
}

void PixelPage::text(int x, int y, const char* text, int size, int colour) {
    const std::uint8_t ink = value_of(colour);
    for (int index = 0; text[index] != '\0'; ++index) {
        // Through unsigned char, codes from 128 up index the font table instead of turning
        // negative where char is signed.
        const auto code = static_cast<unsigned char>(text[index]);
        const int glyph_left = x + index * pc::FONT_WIDTH * size;
        if (glyph_left >= pc::SCREEN_WIDTH)
            break;
        for (int gy = 0; gy < pc::FONT8_HEIGHT; ++gy) {
            const std::uint8_t bits = pc::FONT_8X8[std::size_t(code) * pc::FONT8_HEIGHT + gy];
            for (int gx = 0; gx < pc::FONT_WIDTH; ++gx) {
                if (((bits >> (7 - gx)) & 1) == 0)
                    continue;
                // Each font bit becomes a square of size by size pixels: at size 2, gx = 3 covers
                // columns 6 and 7 of the glyph.
                for (int by = 0; by < size; ++by) {
                    for (int bx = 0; bx < size; ++bx)
                        plot(glyph_left + gx * size + bx, y + gy * size + by, ink);
                }
            }
        }
    }
}

} // namespace test
