// Drawing into one plane's row of a page by whole bytes: 8 pixels a byte, bit 7 leftmost.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/graphics.h"

namespace pc::gfx {

// How a drawn bit meets the one on the page: COPY takes it, NOT takes its inverse, XOR, OR and
// AND combine the two, CLEAR clears the page's bit where the drawn one is set.
enum class BitOp { COPY, XOR, OR, AND, NOT, CLEAR };

// The bytes of a row that a run of pixels touches once clipped at the screen's edges, and how
// a bit string starting at the run's first pixel lines up with them.
struct RowSpan {
    int first_byte = 0;
    int count = 0; // 0: the run lies wholly off the screen
    std::uint8_t first_mask = 0;
    std::uint8_t last_mask = 0;
    int shift = 0;         // the run's first pixel within its byte, 0..7
    long source_first = 0; // the source byte whose bits land first in first_byte
};

// The run of bits pixels from x (both any value; pixels off the screen are left out).
RowSpan row_span(long x, long bits);

// The bit string src (src_bytes bytes, its first bit at the span's first pixel) drawn into row
// through op; bits outside the span stay, and src is never read outside its bytes.
void put_bits(std::uint8_t* row, const RowSpan& span, const std::uint8_t* src, long src_bytes,
              BitOp op);

// The page's bits after drawn meets them through OP where mask is set.
template <BitOp OP, typename Bits> constexpr Bits combine(Bits page, Bits drawn, Bits mask) {
    switch (OP) {
    case BitOp::COPY:
        return Bits((page & ~mask) | (drawn & mask));
    case BitOp::NOT:
        return Bits((page & ~mask) | (~drawn & mask));
    case BitOp::XOR:
        return Bits(page ^ (drawn & mask));
    case BitOp::OR:
        return Bits(page | (drawn & mask));
    case BitOp::AND:
        return Bits(page & (drawn | ~mask));
    case BitOp::CLEAR:
        return Bits(page & ~(drawn & mask));
    }
    return page;
}

// Calls draw.template operator()<OP>() for the op given, so that each op has a loop of its own.
template <typename Draw> void with_bit_op(BitOp op, Draw&& draw) {
    switch (op) {
    case BitOp::COPY:
        draw.template operator()<BitOp::COPY>();
        break;
    case BitOp::XOR:
        draw.template operator()<BitOp::XOR>();
        break;
    case BitOp::OR:
        draw.template operator()<BitOp::OR>();
        break;
    case BitOp::AND:
        draw.template operator()<BitOp::AND>();
        break;
    case BitOp::NOT:
        draw.template operator()<BitOp::NOT>();
        break;
    case BitOp::CLEAR:
        draw.template operator()<BitOp::CLEAR>();
        break;
    }
}

// Runs of at most this many pixels are drawn through one 64-bit word; whatever their first
// pixel's place in its byte, they fit.
constexpr long WORD_RUN_BITS = 57;
// Bytes after a page's last row that a word may read and write back unchanged.
constexpr std::size_t PAGE_SLACK_BYTES = 8;

// A run of at most WORD_RUN_BITS pixels as one 64-bit word over 8 bytes of a row, first byte
// in the word's top bits.
struct WordSpan {
    int first_byte = 0;
    bool empty = true;
    int drop = 0;                  // source bits left of the word's first byte, 0..56
    int shift = 0;                 // the source's first bit within the first byte when none drop
    std::uint64_t memory_mask = 0; // the run's bits in the word, in memory_order

    // The run's bits (its first in the top bit) moved to their places in the word.
    std::uint64_t align(std::uint64_t run) const { return (run << drop) >> shift; }
};

// Up to 8 bytes from p as a word, p[0] in the top bits; the rest 0.
inline std::uint64_t load_word(const std::uint8_t* p, long bytes) {
    std::uint64_t word = 0;
    for (long i = 0; i < bytes; ++i)
        word |= std::uint64_t(p[i]) << (56 - 8 * i);
    return word;
}

// A word (first byte in the top bits) as 8 bytes in memory read as one integer, and back: the
// bits combine the same either way, so the page's bytes are combined without reordering.
constexpr std::uint64_t memory_order(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(word);
    return word;
}

// 8 bytes from p as a word, p[0] in the top bits.
inline std::uint64_t load_8_bytes(const std::uint8_t* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return memory_order(word);
}

// The span's bits of the 8 bytes at p through OP with drawn, both in memory order.
template <BitOp OP>
inline void combine_8_bytes(std::uint8_t* p, std::uint64_t drawn, std::uint64_t mask) {
    std::uint64_t page = 0;
    std::memcpy(&page, p, sizeof page);
    page = combine<OP>(page, drawn, mask);
    std::memcpy(p, &page, sizeof page);
}

// The pixels start..end-1 of a run that lie on the screen; start >= end when none do.
inline std::pair<long, long> on_screen(long x, long bits) {
    if (bits <= 0)
        return {0, 0};
    return {std::max(x, 0L), std::min(x + bits, long(SCREEN_WIDTH))};
}

// The run of bits (1..WORD_RUN_BITS) pixels from x, clipped at the screen's edges.
inline WordSpan word_span(long x, long bits) {
    WordSpan span;
    const auto [start, end] = on_screen(x, bits);
    if (start >= end)
        return span;
    span.empty = false;
    span.first_byte = int(start / 8);
    const long window_left = long(span.first_byte) * 8;
    span.drop = int(std::max(window_left - x, 0L));
    span.shift = int(std::max(x - window_left, 0L));
    const long first = start - window_left;
    const long count = end - start;
    span.memory_mask =
        memory_order((~std::uint64_t{0} >> first) &
                     ~(count + first >= 64 ? 0 : ~std::uint64_t{0} >> (first + count)));
    return span;
}

// Bits as span.align gives them drawn into row through OP within the span. The span's 8 bytes
// are read and written whole: row needs PAGE_SLACK_BYTES after its page's end.
template <BitOp OP>
inline void put_word(std::uint8_t* row, const WordSpan& span, std::uint64_t drawn) {
    combine_8_bytes<OP>(row + span.first_byte, memory_order(drawn), span.memory_mask);
}

// A row span as the 64-bit words that cover it, for filling many rows alike: every word but
// the first and the last lies wholly inside the span.
struct FillSpan {
    int first_byte = 0;
    int words = 0;
    std::uint64_t first_mask = 0; // the first word's span bits, in memory order
    std::uint64_t last_mask = 0;  // the last word's (the first's again when there is one word)
};

// The words and masks that cover span.
FillSpan fill_span(const RowSpan& span);

// The span's pixels of row set from a byte that repeats every 8 pixels from the row's start;
// like put_word, it reads and writes up to 7 bytes past the span unchanged.
inline void fill_words(std::uint8_t* row, const FillSpan& span, std::uint8_t pattern) {
    constexpr std::uint64_t EACH_BYTE = 0x0101010101010101U;
    const std::uint64_t bits = EACH_BYTE * pattern; // the same in either byte order
    std::uint8_t* out = row + span.first_byte;
    if (span.words <= 0)
        return;
    combine_8_bytes<BitOp::COPY>(out, bits, span.first_mask);
    if (span.words == 1)
        return;
    // The words between are the span's whole: stored without reading the page.
    for (int w = 1; w < span.words - 1; ++w)
        std::memcpy(out + std::size_t(w) * sizeof bits, &bits, sizeof bits);
    combine_8_bytes<BitOp::COPY>(out + std::size_t(span.words - 1) * sizeof bits, bits,
                                 span.last_mask);
}

} // namespace pc::gfx
