// Copies of one image side by side (a row of board cells), copied from page rows composed once.
#include <algorithm>
#include <bit>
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
    std::vector<std::uint64_t> covered; // PLANE_WORDS, the same for every row and plane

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
    run.covered.assign(PLANE_WORDS, 0);
    const std::vector<std::uint8_t> ones(std::size_t(strip_bytes), 0xFF);
    std::uint8_t plane_bytes[gfx::ROW_BYTES];
    for (long x = phase - step; x < SCREEN_WIDTH; x += step) {
        const gfx::RowSpan span = gfx::row_span(x, run.width);
        if (span.count == 0)
            continue;
        std::memcpy(plane_bytes, run.covered.data(), sizeof plane_bytes);
        gfx::put_bits(plane_bytes, span, ones.data(), strip_bytes, gfx::BitOp::COPY);
        std::memcpy(run.covered.data(), plane_bytes, sizeof plane_bytes);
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
    constexpr unsigned WORD_BITS = 64;
    constexpr std::uint64_t ALL = ~std::uint64_t{0};
    if (first > last || last < 0 || first >= SCREEN_WIDTH)
        return;
    const auto from = unsigned(std::max(first, 0L));
    const auto to = unsigned(std::min(last, long(SCREEN_WIDTH) - 1));
    const unsigned first_word = from / WORD_BITS;
    const unsigned last_word = to / WORD_BITS;
    // Bit 63 is a word's leftmost pixel; the words between the first and the last take all.
    const std::uint64_t head = ALL >> (from % WORD_BITS);
    const std::uint64_t tail = ALL << (WORD_BITS - 1 - to % WORD_BITS);
    if (first_word == last_word) {
        words[first_word] |= gfx::memory_order(head & tail);
        return;
    }
    words[first_word] |= gfx::memory_order(head);
    for (unsigned w = first_word + 1; w < last_word; ++w)
        words[w] = ALL;
    words[last_word] |= gfx::memory_order(tail);
}

// Where the host may have wider vector units, a copy of the function for them, chosen at load.
#if defined(__x86_64__) && defined(__linux__)
#define WIDE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_VECTOR_CLONES
#endif

// Rows of the EGA's four planes, ROW_BYTES each and back to back as a page holds them.
constexpr std::size_t EGA_ROW_BYTES = std::size_t(gfx::EGA_PLANES) * gfx::ROW_BYTES;
// Four words at a time (two steps of a narrower unit); EGA_ROW_BYTES hold a whole number of them.
using Block = std::uint64_t __attribute__((vector_size(4 * WORD_BYTES)));
static_assert(EGA_ROW_BYTES % sizeof(Block) == 0 && gfx::ROW_BYTES % sizeof(Pair) == 0);

// rows rows of ROW from bits copied to out where mask (one row's bytes) is set, a Unit at a
// time; the row is unrolled, so that every unit of the mask stays in a register.
template <typename Unit, std::size_t ROW>
[[gnu::always_inline]] inline void copy_masked_rows(std::uint8_t* out, const std::uint8_t* bits,
                                                    const std::uint8_t* mask, long rows) {
    constexpr std::size_t UNITS = ROW / sizeof(Unit);
    Unit masks[UNITS];
    std::memcpy(masks, mask, sizeof masks);
    for (long r = 0; r < rows; ++r, out += ROW, bits += ROW) {
#pragma GCC unroll 10
        for (std::size_t u = 0; u < UNITS; ++u) {
            Unit page;
            Unit drawn;
            std::memcpy(&page, out + u * sizeof(Unit), sizeof page);
            std::memcpy(&drawn, bits + u * sizeof(Unit), sizeof drawn);
            page ^= (page ^ drawn) & masks[u];
            std::memcpy(out + u * sizeof(Unit), &page, sizeof page);
        }
    }
}

WIDE_VECTOR_CLONES
void copy_ega_rows(std::uint8_t* out, const std::uint8_t* bits, const std::uint8_t* mask,
                   long rows) {
    copy_masked_rows<Block, EGA_ROW_BYTES>(out, bits, mask, rows);
}

// The CGA's one plane, two words at a time.
void copy_cga_rows(std::uint8_t* out, const std::uint8_t* bits, const std::uint8_t* mask,
                   long rows) {
    copy_masked_rows<Pair, gfx::ROW_BYTES>(out, bits, mask, rows);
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
    for (std::uint64_t rest = which; rest != 0;) {
        const int first_copy = std::countr_zero(rest);
        const int end_copy = first_copy + std::countr_one(rest >> first_copy);
        add_range(long(left) + long(first_copy) * step,
                  long(left) + long(end_copy - 1) * step + width - 1, range);
        rest = end_copy >= 64 ? 0 : rest & (~std::uint64_t{0} << end_copy);
    }
    // The mask of a row of every plane, as the page lays them out.
    std::uint64_t mask[gfx::EGA_PLANES * PLANE_WORDS];
    for (std::size_t w = 0; w < PLANE_WORDS; ++w)
        mask[w] = range[w] & composed.covered[w];
    for (int plane = 1; plane < s.planes; ++plane)
        std::memcpy(mask + std::size_t(plane) * PLANE_WORDS, mask, sizeof range);
    const long first = std::max(0L, -long(top));
    const long end = std::min(composed.rows, long(s.height) - long(top));
    if (first < end) {
        const std::size_t row_bytes = std::size_t(s.planes) * gfx::ROW_BYTES;
        std::uint8_t* out = gfx::plane_row(s.active, int(long(top) + first), 0);
        const auto* bits = reinterpret_cast<const std::uint8_t*>(composed.bits.data()) +
                           std::size_t(first) * row_bytes;
        const auto* mask_bytes = reinterpret_cast<const std::uint8_t*>(mask);
        if (s.planes == gfx::EGA_PLANES)
            copy_ega_rows(out, bits, mask_bytes, end - first);
        else
            copy_cga_rows(out, bits, mask_bytes, end - first);
    }
    gfx::active_page_drawn();
}

} // namespace pc
