// The graphics library's drawing: fills, lines, pixels, images and text on the active page.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/font_data.h"
#include "platform/graphics.h"
#include "platform/graphics_state.h"
#include "platform/plane_rows.h"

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
constexpr std::size_t IMAGE_HEADER_BYTES = 4;

unsigned read_word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return unsigned(bytes[at]) | (unsigned(bytes[at + 1]) << 8);
}

pc::gfx::BitOp bit_op(int op) {
    switch (op) {
    case XOR_PUT:
        return pc::gfx::BitOp::XOR;
    case OR_PUT:
        return pc::gfx::BitOp::OR;
    case AND_PUT:
        return pc::gfx::BitOp::AND;
    case NOT_PUT:
        return pc::gfx::BitOp::NOT;
    default:
        return pc::gfx::BitOp::COPY;
    }
}

using Widened = std::array<std::uint8_t, pc::gfx::MAX_TEXT_SIZE>;

// A glyph row with each of its pixels size pixels wide, bit 7 of the first byte leftmost.
Widened widen(std::uint8_t bits, int size) {
    Widened wide{};
    if (size == 1) {
        wide[0] = bits;
        return wide;
    }
    for (int bit = 0; bit < pc::FONT_WIDTH * size; ++bit) {
        if (((bits >> (7 - bit / size)) & 1) != 0) {
            wide[std::size_t(bit / BITS_PER_BYTE)] |=
                std::uint8_t(0x80U >> unsigned(bit % BITS_PER_BYTE));
        }
    }
    return wide;
}

// draw(plane's row, whether the drawing colour has that plane) for every plane of the screen
// rows that glyph row gy covers at the text size, glyphs' tops at y.
template <typename Draw> void each_plane_row(int gy, int y, Draw&& draw) {
    const auto& s = pc::gfx::state();
    const int size = s.text_size;
    const std::uint8_t ink = pc::gfx::pixel_value(s.colour);
    for (int by = 0; by < size; ++by) {
        const long row = long(y) + long(gy) * size + by;
        if (row < 0 || row >= s.height) {
            continue;
        }
        std::uint8_t* out = pc::gfx::plane_row(s.active, int(row), 0);
        for (int plane = 0; plane < s.planes; ++plane, out += pc::gfx::ROW_BYTES) {
            draw(out, ((ink >> plane) & 1) != 0);
        }
    }
}

// count glyphs side by side from glyph_left, each pixel size by size, in the drawing colour: their
// planes set where the glyphs' pixels are, the other planes cleared there.
void glyph_words(const unsigned char* codes, long count, long glyph_left, int y) {
    const auto& s = pc::gfx::state();
    const int size = s.text_size;
    const long glyph_bits = long(pc::FONT_WIDTH) * size;
    const pc::gfx::WordSpan span = pc::gfx::word_span(glyph_left, count * glyph_bits);
    if (span.empty) {
        return;
    }
    // Each glyph's rows, found once for all of them.
    const std::uint8_t* glyphs[pc::gfx::WORD_RUN_BITS / pc::FONT_WIDTH];
    for (long k = 0; k < count; ++k)
        glyphs[k] = &pc::FONT_8X8[std::size_t(codes[k]) * pc::FONT8_HEIGHT];
    for (int gy = 0; gy < pc::FONT8_HEIGHT; ++gy) {
        std::uint64_t word = 0;
        for (long k = 0; k < count; ++k) {
            const std::uint8_t bits = glyphs[k][gy];
            if (size == 1)
                word |= std::uint64_t{bits} << (56 - k * glyph_bits);
            else if (bits != 0)
                word |= pc::gfx::load_word(widen(bits, size).data(), size) >> (k * glyph_bits);
        }
        if (word == 0) {
            continue;
        }
        const std::uint64_t drawn = span.align(word);
        each_plane_row(gy, y, [&](std::uint8_t* out, bool ink_plane) {
            if (ink_plane) {
                pc::gfx::put_word<pc::gfx::BitOp::OR>(out, span, drawn);
            } else {
                pc::gfx::put_word<pc::gfx::BitOp::CLEAR>(out, span, drawn);
            }
        });
    }
}

// Row gy of one glyph too wide for a word, as glyph_words draws it.
void glyph_bytes(unsigned char code, int gy, long glyph_left, int y) {
    const auto& s = pc::gfx::state();
    const int size = s.text_size;
    const std::uint8_t bits = pc::FONT_8X8[std::size_t(code) * pc::FONT8_HEIGHT + std::size_t(gy)];
    const pc::gfx::RowSpan span = pc::gfx::row_span(glyph_left, long(pc::FONT_WIDTH) * size);
    if (bits == 0 || span.count == 0) {
        return;
    }
    const Widened wide = widen(bits, size);
    each_plane_row(gy, y, [&](std::uint8_t* out, bool ink_plane) {
        pc::gfx::put_bits(out, span, wide.data(), size,
                          ink_plane ? pc::gfx::BitOp::OR : pc::gfx::BitOp::CLEAR);
    });
}

// The rows of an image that land on the screen, and where their strips lie.
struct ImageRows {
    const std::uint8_t* data = nullptr;     // the first row's strips
    const std::uint8_t* data_end = nullptr; // the end of the image's buffer
    long strip_bytes = 0;
    long row_bytes = 0;
    long first = 0; // the rows first..end-1 are drawn
    long end = 0;
    int top = 0;
};

// Rows from..to-1 with each strip's bits as load(strip) reads and aligns them; plane 3's strip
// comes first in an image row, plane 0's last.
template <pc::gfx::BitOp OP, int PLANES, typename Load>
void put_word_rows(const ImageRows& rows, const pc::gfx::WordSpan& span, long from, long to,
                   Load&& load) {
    if (from >= to) {
        return;
    }
    const std::uint8_t* strips = rows.data + from * rows.row_bytes;
    // The page's row holds plane 0 first, the image's plane 3.
    std::uint8_t* top_plane =
        pc::gfx::plane_row(pc::gfx::state().active, int(long(rows.top) + from), PLANES - 1);
    for (long row = from; row < to; ++row) {
        const std::uint8_t* strip = strips;
        std::uint8_t* plane = top_plane;
#pragma GCC unroll 4
        for (int p = 0; p < PLANES; ++p) {
            pc::gfx::put_word<OP>(plane, span, load(strip));
            strip += rows.strip_bytes;
            plane -= pc::gfx::ROW_BYTES;
        }
        strips += rows.row_bytes;
        top_plane += PLANES * pc::gfx::ROW_BYTES;
    }
}

template <pc::gfx::BitOp OP, int PLANES>
void put_image_words(const ImageRows& rows, const pc::gfx::WordSpan& span) {
    // Rows whose every strip has 8 bytes of the buffer from its start are read 8 bytes a strip:
    // the bits past a strip's own lie beyond the span, which masks them.
    const long room = rows.data_end - rows.data - (PLANES - 1) * rows.strip_bytes -
                      long(sizeof(std::uint64_t)); // from the first row's last strip
    long split = rows.end;
    while (split > rows.first && (split - 1) * rows.row_bytes > room)
        --split;
    if (span.drop == 0) {
        // Not cut at the left edge, as almost every image: one shift a strip.
        put_word_rows<OP, PLANES>(rows, span, rows.first, split,
                                  [&span](const std::uint8_t* strip) {
                                      return pc::gfx::load_8_bytes(strip) >> span.shift;
                                  });
    } else {
        put_word_rows<OP, PLANES>(rows, span, rows.first, split,
                                  [&span](const std::uint8_t* strip) {
                                      return span.align(pc::gfx::load_8_bytes(strip));
                                  });
    }
    // The last rows: strip by strip, only those near the buffer's end byte by byte.
    put_word_rows<OP, PLANES>(rows, span, split, rows.end, [&](const std::uint8_t* strip) {
        const bool room_for_8 = strip + sizeof(std::uint64_t) <= rows.data_end;
        return span.align(room_for_8 ? pc::gfx::load_8_bytes(strip)
                                     : pc::gfx::load_word(strip, rows.strip_bytes));
    });
}

void put_image_bytes(const ImageRows& rows, const pc::gfx::RowSpan& span, pc::gfx::BitOp op) {
    const auto& s = pc::gfx::state();
    for (long row = rows.first; row < rows.end; ++row) {
        const std::uint8_t* strips = rows.data + row * rows.row_bytes;
        const int y = int(long(rows.top) + row);
        for (int strip = 0; strip < s.planes; ++strip) {
            pc::gfx::put_bits(pc::gfx::plane_row(s.active, y, s.planes - 1 - strip), span,
                              strips + strip * rows.strip_bytes, rows.strip_bytes, op);
        }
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
    top = std::max(top, 0);
    bottom = std::min(bottom, s.height - 1);
    const pc::gfx::RowSpan span = pc::gfx::row_span(left, long(right) - long(left) + 1);
    if (span.count == 0) {
        return;
    }
    const pc::gfx::FillSpan words = pc::gfx::fill_span(span);
    const Pattern& pattern = fill_pattern(s.fill_pattern);
    const std::uint8_t ink = pc::gfx::pixel_value(s.fill_colour);
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t row = pattern[std::size_t(y % PATTERN_SIZE)];
        std::uint8_t* out = pc::gfx::plane_row(s.active, y, 0);
        for (int plane = 0; plane < s.planes; ++plane, out += pc::gfx::ROW_BYTES) {
            // A clear pattern bit shows palette entry 0: no plane's bit set.
            const std::uint8_t bits = ((ink >> plane) & 1) != 0 ? row : std::uint8_t{0};
            pc::gfx::fill_words(out, words, bits);
        }
    }
}

// Column x's byte of each plane at byte: the pixel's bit cleared, then set where value has that
// plane; unrolled, so that no plane takes a branch.
template <int PLANES>
void put_column_bit(std::uint8_t* byte, std::uint8_t bit, std::uint8_t value) {
#pragma GCC unroll 4
    for (int plane = 0; plane < PLANES; ++plane) {
        const auto set = std::uint8_t(bit & -((value >> plane) & 1));
        std::uint8_t& b = byte[std::size_t(plane) * pc::gfx::ROW_BYTES];
        b = std::uint8_t((b & ~bit) | set);
    }
}

// One pixel of the active page, clipped, as a masked write to the byte of each plane.
void put_pixel(long x, long y, std::uint8_t value) {
    const auto& s = pc::gfx::state();
    if (x < 0 || x >= pc::SCREEN_WIDTH || y < 0 || y >= s.height) {
        return;
    }
    const auto bit = std::uint8_t(0x80U >> unsigned(x % BITS_PER_BYTE));
    std::uint8_t* byte = pc::gfx::plane_row(s.active, int(y), 0) + x / BITS_PER_BYTE;
    if (s.planes == pc::gfx::EGA_PLANES)
        put_column_bit<pc::gfx::EGA_PLANES>(byte, bit, value);
    else
        put_column_bit<1>(byte, bit, value);
}

// Pixels left..right of row y in value, clipped: each plane's bytes set or cleared by words.
void horizontal_run(long left, long right, long y, std::uint8_t value) {
    const auto& s = pc::gfx::state();
    const pc::gfx::RowSpan span = pc::gfx::row_span(left, right - left + 1);
    if (y < 0 || y >= s.height || span.count == 0) {
        return;
    }
    const pc::gfx::FillSpan words = pc::gfx::fill_span(span);
    std::uint8_t* out = pc::gfx::plane_row(s.active, int(y), 0);
    for (int plane = 0; plane < s.planes; ++plane, out += pc::gfx::ROW_BYTES) {
        pc::gfx::fill_words(out, words, ((value >> plane) & 1) != 0 ? 0xFF : 0x00);
    }
}

template <int PLANES>
void column_run(std::uint8_t* byte, long rows, std::uint8_t bit, std::uint8_t value) {
    for (long y = 0; y < rows; ++y, byte += std::size_t(PLANES) * pc::gfx::ROW_BYTES)
        put_column_bit<PLANES>(byte, bit, value);
}

// Pixels top..bottom of column x in value, clipped: one masked byte a plane and row.
void vertical_run(long x, long top, long bottom, std::uint8_t value) {
    const auto& s = pc::gfx::state();
    top = std::max(top, 0L);
    bottom = std::min(bottom, long(s.height) - 1);
    if (x < 0 || x >= pc::SCREEN_WIDTH || top > bottom) {
        return;
    }
    const auto bit = std::uint8_t(0x80U >> unsigned(x % BITS_PER_BYTE));
    std::uint8_t* byte = pc::gfx::plane_row(s.active, int(top), 0) + x / BITS_PER_BYTE;
    if (s.planes == pc::gfx::EGA_PLANES)
        column_run<pc::gfx::EGA_PLANES>(byte, bottom - top + 1, bit, value);
    else
        column_run<1>(byte, bottom - top + 1, bit, value);
}

// Bresenham's line in the drawing colour, each pixel clipped; straight runs by bytes.
void draw_line(int x1, int y1, int x2, int y2) {
    if (!pc::gfx::state().open) {
        return;
    }
    const std::uint8_t ink = pc::gfx::pixel_value(pc::gfx::state().colour);
    if (y1 == y2) {
        horizontal_run(std::min(x1, x2), std::max(x1, x2), y1, ink);
        return;
    }
    if (x1 == x2) {
        vertical_run(x1, std::min(y1, y2), std::max(y1, y2), ink);
        return;
    }
    const long dx = std::labs(long(x2) - x1);
    const long dy = -std::labs(long(y2) - y1);
    const int step_x = x1 < x2 ? 1 : -1;
    const int step_y = y1 < y2 ? 1 : -1;
    long error = dx + dy;
    long x = x1;
    long y = y1;
    while (true) {
        put_pixel(x, y, ink);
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
    if (!pc::gfx::state().open) {
        return;
    }
    put_pixel(x, y, pc::gfx::pixel_value(colour));
    pc::gfx::active_page_drawn();
}

void putimage(int left, int top, std::span<const std::uint8_t> image, int op) {
    const auto& s = pc::gfx::state();
    if (!s.open || image.size() < IMAGE_HEADER_BYTES) {
        return;
    }
    const long width = long(read_word(image, 0)) + 1;
    const long height = long(read_word(image, 2)) + 1;
    if (op == COPY_PUT && pc::gfx::put_image_shifted(left, top, image, width, height)) {
        pc::gfx::active_page_drawn();
        return;
    }
    ImageRows rows;
    rows.strip_bytes = (width + BITS_PER_BYTE - 1) / BITS_PER_BYTE;
    rows.row_bytes = rows.strip_bytes * s.planes;
    // Only the rows that lie wholly inside the buffer are drawn, whatever the header claims.
    const long data_bytes = long(image.size() - IMAGE_HEADER_BYTES);
    // (A division only for the rare short buffer: this runs for every cell drawn.)
    const long whole_rows =
        height * rows.row_bytes <= data_bytes ? height : data_bytes / rows.row_bytes;
    rows.first = std::max(0L, -long(top));
    rows.end = std::min(whole_rows, long(s.height) - long(top));
    rows.top = top;
    rows.data = image.data() + IMAGE_HEADER_BYTES;
    rows.data_end = image.data() + image.size();
    if (width <= pc::gfx::WORD_RUN_BITS) {
        const pc::gfx::WordSpan span = pc::gfx::word_span(left, width);
        if (!span.empty) {
            pc::gfx::with_bit_op(bit_op(op), [&]<pc::gfx::BitOp OP>() {
                if (s.planes == pc::gfx::EGA_PLANES)
                    put_image_words<OP, pc::gfx::EGA_PLANES>(rows, span);
                else
                    put_image_words<OP, 1>(rows, span);
            });
        }
    } else {
        const pc::gfx::RowSpan span = pc::gfx::row_span(left, width);
        if (span.count > 0) {
            put_image_bytes(rows, span, bit_op(op));
        }
    }
    pc::gfx::active_page_drawn();
}

void outtextxy(int x, int y, const char* text) {
    const auto& s = pc::gfx::state();
    if (!s.open || text == nullptr) {
        return;
    }
    const int size = s.text_size;
    const long glyph_bits = long(pc::FONT_WIDTH) * size;
    // As many glyphs as fit side by side in one word; none beyond text size 7.
    const long per_word = pc::gfx::WORD_RUN_BITS / glyph_bits;
    const long length = long(std::strlen(text));
    for (long index = 0; index < length;) {
        const long glyph_left = long(x) + index * glyph_bits;
        if (glyph_left >= pc::SCREEN_WIDTH) {
            break;
        }
        const long count = per_word > 0 ? std::min(per_word, length - index) : 1;
        const auto* codes = reinterpret_cast<const unsigned char*>(text + index);
        if (per_word > 0) {
            glyph_words(codes, count, glyph_left, y);
        } else {
            for (int gy = 0; gy < pc::FONT8_HEIGHT; ++gy)
                glyph_bytes(codes[0], gy, glyph_left, y);
        }
        index += count;
    }
    pc::gfx::active_page_drawn();
}
