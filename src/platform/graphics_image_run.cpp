// Copies of one image side by side (a row of board cells), copied from page rows composed once.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics_state.h"
#include "platform/plane_rows.h"

namespace pc {
namespace {

constexpr std::size_t IMAGE_HEADER_BYTES = 4;
constexpr int BITS_PER_BYTE = 8;
constexpr std::size_t WORD_BYTES = sizeof(std::uint64_t);
constexpr std::size_t PLANE_WORDS = gfx::ROW_BYTES / WORD_BYTES;
// Two words at a time, as the host's vector unit takes them.
using Pair = std::uint64_t __attribute__((vector_size(2 * WORD_BYTES)));
constexpr std::size_t PLANE_PAIRS = PLANE_WORDS / 2;

unsigned read_word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return unsigned(bytes[at]) | (unsigned(bytes[at + 1]) << 8);
}

// Every copy of an image that lands on the screen at x = phase + k * step, for any k, drawn
// into rows laid out as a page's (plane 0 first), with the bits they cover.
struct ComposedRun {
    std::vector<std::uint8_t> image; // the bytes it was composed from
    int step = 0;
    int phase = 0;
    int planes = 0;
    long width = 0;
    long rows = 0;                      // the image's rows that lie whole in its buffer
    std::vector<std::uint64_t> bits;    // rows x planes x PLANE_WORDS
    std::vector<std::uint64_t> covered; // planes x PLANE_WORDS, the same for every row

    bool composed_from(std::span<const std::uint8_t> from, int from_step, int from_phase,
                       int from_planes) const {
        return step == from_step && phase == from_phase && planes == from_planes &&
               image.size() == from.size() && std::equal(image.begin(), image.end(), from.begin());
    }
};

ComposedRun composed;

void compose(std::span<const std::uint8_t> image, int step, int phase, int planes) {
    ComposedRun& run = composed;
    run.image.assign(image.begin(), image.end());
    run.step = step;
    run.phase = phase;
    run.planes = planes;
    run.width = long(read_word(image, 0)) + 1;
    const long height = long(read_word(image, 2)) + 1;
    const long strip_bytes = (run.width + BITS_PER_BYTE - 1) / BITS_PER_BYTE;
    const long row_bytes = strip_bytes * planes;
    const long data_bytes = long(image.size() - IMAGE_HEADER_BYTES);
    run.rows = std::min(height, data_bytes / row_bytes);
    const std::size_t row_words = std::size_t(planes) * PLANE_WORDS;
    run.bits.assign(std::size_t(run.rows) * row_words, 0);
    run.covered.assign(row_words, 0);
    const std::vector<std::uint8_t> ones(std::size_t(strip_bytes), 0xFF);
    std::uint8_t plane_bytes[gfx::ROW_BYTES];
    for (long x = phase - step; x < SCREEN_WIDTH; x += step) {
        const gfx::RowSpan span = gfx::row_span(x, run.width);
        if (span.count == 0)
            continue;
        for (int plane = 0; plane < planes; ++plane) {
            std::uint64_t* covered = run.covered.data() + std::size_t(plane) * PLANE_WORDS;
            std::memcpy(plane_bytes, covered, sizeof plane_bytes);
            gfx::put_bits(plane_bytes, span, ones.data(), strip_bytes, gfx::BitOp::COPY);
            std::memcpy(covered, plane_bytes, sizeof plane_bytes);
        }
        for (long r = 0; r < run.rows; ++r) {
            const std::uint8_t* strips = image.data() + IMAGE_HEADER_BYTES + r * row_bytes;
            for (int plane = 0; plane < planes; ++plane) {
                std::uint64_t* out =
                    run.bits.data() + std::size_t(r) * row_words + std::size_t(plane) * PLANE_WORDS;
                std::memcpy(plane_bytes, out, sizeof plane_bytes);
                // Plane 3's strip comes first in an image row, plane 0's last.
                gfx::put_bits(plane_bytes, span, strips + (planes - 1 - plane) * strip_bytes,
                              strip_bytes, gfx::BitOp::COPY);
                std::memcpy(out, plane_bytes, sizeof plane_bytes);
            }
        }
    }
}

// The bits of the screen's row from pixel first to pixel last added to the row's words, each
// in memory order.
void add_range(long first, long last, std::uint64_t (&words)[PLANE_WORDS]) {
    constexpr long WORD_BITS = 64;
    first = std::max(first, 0L);
    last = std::min(last, long(SCREEN_WIDTH) - 1);
    for (long w = first / WORD_BITS; w <= last / WORD_BITS && first <= last; ++w) {
        const long from = std::max(first, w * WORD_BITS) - w * WORD_BITS;
        const long to = std::min(last, w * WORD_BITS + WORD_BITS - 1) - w * WORD_BITS;
        // Bit 63 is the word's leftmost pixel.
        const std::uint64_t bits = (~std::uint64_t{0} >> from) & (~std::uint64_t{0} << (63 - to));
        words[w] |= gfx::memory_order(bits);
    }
}

// The composed rows first..end-1 copied to the page's rows from top where mask is set; the
// whole row is unrolled, so that every mask stays at hand.
template <int PLANES>
void copy_rows(const Pair (&mask)[gfx::EGA_PLANES][PLANE_PAIRS], int top, long first, long end) {
    constexpr std::size_t ROW_WORDS = std::size_t(PLANES) * PLANE_WORDS;
    const gfx::State& s = gfx::state();
    std::uint8_t* out = gfx::plane_row(s.active, int(long(top) + first), 0);
    const std::uint64_t* bits = composed.bits.data() + std::size_t(first) * ROW_WORDS;
    for (long r = first; r < end; ++r, out += ROW_WORDS * WORD_BYTES, bits += ROW_WORDS) {
#pragma GCC unroll 4
        for (int plane = 0; plane < PLANES; ++plane) {
#pragma GCC unroll 5
            for (std::size_t p = 0; p < PLANE_PAIRS; ++p) {
                const std::size_t at = std::size_t(plane) * PLANE_PAIRS + p;
                Pair page;
                Pair drawn;
                std::memcpy(&page, out + at * sizeof(Pair), sizeof page);
                std::memcpy(&drawn, bits + 2 * at, sizeof drawn);
                page ^= (page ^ drawn) & mask[plane][p];
                std::memcpy(out + at * sizeof(Pair), &page, sizeof page);
            }
        }
    }
}

} // namespace

void put_image_copies(int left, int top, std::span<const std::uint8_t> image, int step,
                      std::uint64_t which) {
    const gfx::State& s = gfx::state();
    if (!s.open || image.size() < IMAGE_HEADER_BYTES || which == 0) {
        return;
    }
    const long width = long(read_word(image, 0)) + 1;
    if (width > step) {
        for (int k = 0; k < 64; ++k) {
            if (((which >> k) & 1U) != 0)
                putimage(left + k * step, top, image, COPY_PUT);
        }
        return;
    }
    const int phase = int(((long(left) % step) + step) % step);
    if (!composed.composed_from(image, step, phase, s.planes))
        compose(image, step, phase, s.planes);
    // The pixels of the copies asked for, run of copies by run.
    std::uint64_t range[PLANE_WORDS] = {};
    for (int k = 0; k < 64;) {
        if (((which >> k) & 1U) == 0) {
            ++k;
            continue;
        }
        const int first_copy = k;
        while (k < 64 && ((which >> k) & 1U) != 0)
            ++k;
        add_range(long(left) + long(first_copy) * step, long(left) + long(k - 1) * step + width - 1,
                  range);
    }
    Pair mask[gfx::EGA_PLANES][PLANE_PAIRS];
    for (int plane = 0; plane < s.planes; ++plane) {
        const std::uint64_t* covered = composed.covered.data() + std::size_t(plane) * PLANE_WORDS;
        for (std::size_t p = 0; p < PLANE_PAIRS; ++p)
            mask[plane][p] =
                Pair{range[2 * p] & covered[2 * p], range[2 * p + 1] & covered[2 * p + 1]};
    }
    const long first = std::max(0L, -long(top));
    const long end = std::min(composed.rows, long(s.height) - long(top));
    if (s.planes == gfx::EGA_PLANES)
        copy_rows<gfx::EGA_PLANES>(mask, top, first, end);
    else
        copy_rows<1>(mask, top, first, end);
    gfx::active_page_drawn();
}

} // namespace pc
