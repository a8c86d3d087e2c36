// The graphics library's drawing: fills, lines, pixels, images and text on the active page.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/font_data.h"
#include "platform/graphics.h"
#include "platform/graphics_state.h"

namespace {

using pc::gfx::PATTERN_SIZE;
using Pattern = std::array<std::uint8_t, PATTERN_SIZE>; // one byte per row, bit 7 leftmost

// Fill patterns on an 8x8 grid anchored at the screen's origin; a set bit takes the fill
// colour, a clear one the background.
constexpr Pattern SOLID_PATTERN = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr Pattern EMPTY_PATTERN = {0, 0, 0, 0, 0, 0, 0, 0};
// Diagonal lines both ways, crossing every 8 pixels.
constexpr Pattern HATCH_PATTERN = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
// Every other pixel of every other row.
constexpr Pattern CLOSE_DOT_PATTERN = {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00};

const Pattern& fill_pattern(int style) {
    switch (style) {
    case EMPTY_FILL:
        return EMPTY_PATTERN;
    case HATCH_FILL:
        return HATCH_PATTERN;
    case CLOSE_DOT_FILL:
        return CLOSE_DOT_PATTERN;
    default:
        return SOLID_PATTERN;
    }
}

constexpr int BITS_PER_BYTE = 8;
constexpr int EGA_PLANES = 4;
constexpr std::size_t IMAGE_HEADER_BYTES = 4;

unsigned read_word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return unsigned(bytes[at]) | (unsigned(bytes[at + 1]) << 8);
}

bool strip_bit(const std::uint8_t* strip, int x) {
    return ((strip[x / BITS_PER_BYTE] >> (7 - x % BITS_PER_BYTE)) & 1) != 0;
}

std::uint8_t combine(std::uint8_t screen, std::uint8_t image, int op) {
    switch (op) {
    case XOR_PUT:
        return screen ^ image;
    case OR_PUT:
        return screen | image;
    case AND_PUT:
        return screen & image;
    default:
        return image;
    }
}

void fill_rect(int left, int top, int right, int bottom) {
    const auto& s = pc::gfx::state();
    if (!s.open) {
        return;
    }
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, pc::SCREEN_WIDTH - 1);
    bottom = std::min(bottom, s.height - 1);
    const Pattern& pattern = fill_pattern(s.fill_pattern);
    const std::uint8_t ink = pc::gfx::pixel_value(s.fill_colour);
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t row = pattern[std::size_t(y % PATTERN_SIZE)];
        for (int x = left; x <= right; ++x) {
            const bool set = ((row >> (7 - x % PATTERN_SIZE)) & 1) != 0;
            pc::gfx::plot(x, y, set ? ink : std::uint8_t{0});
        }
    }
}

// Bresenham's line in the drawing colour, each pixel clipped.
void draw_line(int x1, int y1, int x2, int y2) {
    const std::uint8_t ink = pc::gfx::pixel_value(pc::gfx::state().colour);
    const long dx = std::labs(long(x2) - x1);
    const long dy = -std::labs(long(y2) - y1);
    const int step_x = x1 < x2 ? 1 : -1;
    const int step_y = y1 < y2 ? 1 : -1;
    long error = dx + dy;
    int x = x1;
    int y = y1;
    while (true) {
        pc::gfx::plot(x, y, ink);
        if (x == x2 && y == y2) {
            break;
        }
        const long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y += step_y;
        }
    }
}

void draw_rectangle(int left, int top, int right, int bottom) {
    draw_line(left, top, right, top);
    draw_line(right, top, right, bottom);
    draw_line(right, bottom, left, bottom);
    draw_line(left, bottom, left, top);
}

} // namespace

void bar(int left, int top, int right, int bottom) {
    fill_rect(left, top, right, bottom);
    pc::gfx::active_page_drawn();
}

void bar3d(int left, int top, int right, int bottom, int depth, int topflag) {
    fill_rect(left, top, right, bottom);
    draw_rectangle(left, top, right, bottom);
    if (depth != 0) {
        // The side of the block, seen from above and to the right.
        draw_line(right, bottom, right + depth, bottom - depth);
        draw_line(right + depth, bottom - depth, right + depth, top - depth);
        if (topflag != 0) {
            draw_line(left, top, left + depth, top - depth);
            draw_line(left + depth, top - depth, right + depth, top - depth);
            draw_line(right, top, right + depth, top - depth);
        }
    }
    pc::gfx::active_page_drawn();
}

void rectangle(int left, int top, int right, int bottom) {
    draw_rectangle(left, top, right, bottom);
    pc::gfx::active_page_drawn();
}

void line(int x1, int y1, int x2, int y2) {
    draw_line(x1, y1, x2, y2);
    pc::gfx::active_page_drawn();
}

void putpixel(int x, int y, int colour) {
    pc::gfx::plot(x, y, pc::gfx::pixel_value(colour));
    pc::gfx::active_page_drawn();
}

void putimage(int left, int top, std::span<const std::uint8_t> image, int op) {
    const auto& s = pc::gfx::state();
    if (!s.open || image.size() < IMAGE_HEADER_BYTES) {
        return;
    }
    const std::size_t width = std::size_t(read_word(image, 0)) + 1;
    const std::size_t height = std::size_t(read_word(image, 2)) + 1;
    const std::size_t planes = s.cga ? 1 : EGA_PLANES;
    const std::size_t strip_bytes = (width + BITS_PER_BYTE - 1) / BITS_PER_BYTE;
    const std::size_t row_bytes = strip_bytes * planes;
    // Only the rows that lie wholly inside the buffer are drawn, whatever the header claims.
    const std::size_t rows = std::min(height, (image.size() - IMAGE_HEADER_BYTES) / row_bytes);
    const std::size_t first_x = left < 0 ? std::size_t(-long(left)) : 0;
    const std::size_t last_x =
        std::min(width, std::size_t(std::max(0L, long(pc::SCREEN_WIDTH) - long(left))));
    for (std::size_t row = 0; row < rows; ++row) {
        const long y = long(top) + long(row);
        if (y < 0) {
            continue;
        }
        if (y >= s.height) {
            break;
        }
        const std::uint8_t* strips = image.data() + IMAGE_HEADER_BYTES + row * row_bytes;
        for (std::size_t col = first_x; col < last_x; ++col) {
            std::uint8_t colour = 0;
            // Plane 3 comes first in the row, plane 0 last.
            for (std::size_t plane = 0; plane < planes; ++plane) {
                const bool bit = strip_bit(strips + plane * strip_bytes, int(col));
                colour = std::uint8_t((colour << 1) | (bit ? 1 : 0));
            }
            const int x = left + int(col);
            const auto yi = int(y);
            pc::gfx::plot(x, yi, combine(pc::page_pixel(s.active, x, yi), colour, op));
        }
    }
    pc::gfx::active_page_drawn();
}

void outtextxy(int x, int y, const char* text) {
    const auto& s = pc::gfx::state();
    if (!s.open || text == nullptr) {
        return;
    }
    const std::uint8_t ink = pc::gfx::pixel_value(s.colour);
    const int size = s.text_size;
    for (int index = 0; text[index] != '\0'; ++index) {
        const auto code = static_cast<unsigned char>(text[index]);
        const int glyph_left = x + index * pc::FONT_WIDTH * size;
        if (glyph_left >= pc::SCREEN_WIDTH) {
            break;
        }
        for (int gy = 0; gy < pc::FONT8_HEIGHT; ++gy) {
            const std::uint8_t bits = pc::FONT_8X8[std::size_t(code) * pc::FONT8_HEIGHT + gy];
            for (int gx = 0; gx < pc::FONT_WIDTH; ++gx) {
                if (((bits >> (7 - gx)) & 1) == 0) {
                    continue;
                }
                for (int by = 0; by < size; ++by) {
                    for (int bx = 0; bx < size; ++bx) {
                        pc::gfx::plot(glyph_left + gx * size + bx, y + gy * size + by, ink);
                    }
                }
            }
        }
    }
    pc::gfx::active_page_drawn();
}
