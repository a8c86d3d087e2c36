// Drawing into one plane's row of a page by whole bytes: 8 pixels a byte, bit 7 leftmost.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
// The span's pixels of row set from a byte that repeats every 8 pixels from the row's start;
// like put_word, it reads and writes up to 7 bytes past the span unchanged.
void fill_bits(std::uint8_t* row, const RowSpan& span, std::uint8_t pattern);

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
    int drop = 0;           // source bits left of the word's first byte, 0..56
    int shift = 0;          // the source's first bit within the first byte when none drop
    std::uint64_t mask = 0; // the run's bits in the word

    // The run's bits (its first in the top bit) moved to their places in the word.
    std::uint64_t align(std::uint64_t run) const { return (run << drop) >> shift; }
};

// The run of bits (1..WORD_RUN_BITS) pixels from x, clipped at the screen's edges.
WordSpan word_span(long x, long bits);

// Up to 8 bytes from p as a word, p[0] in the top bits; the rest 0.
inline std::uint64_t load_word(const std::uint8_t* p, long bytes) {
    std::uint64_t word = 0;
    for (long i = 0; i < bytes; ++i)
        word |= std::uint64_t(p[i]) << (56 - 8 * i);
    return word;
}

// 8 bytes from p as a word, p[0] in the top bits.
inline std::uint64_t load_8_bytes(const std::uint8_t* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// word into 8 bytes from p, its top bits into p[0].
inline void store_8_bytes(std::uint8_t* p, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    std::memcpy(p, &word, sizeof word);
}

// Bits as span.align gives them drawn into row through OP within the span. The span's 8 bytes
// are read and written whole: row needs PAGE_SLACK_BYTES after its page's end.
template <BitOp OP>
inline void put_word(std::uint8_t* row, const WordSpan& span, std::uint64_t drawn) {
    std::uint8_t* at = row + span.first_byte;
    std::uint64_t page = load_8_bytes(at);
    store_8_bytes(at, combine<OP>(page, drawn, span.mask));
}

} // namespace pc::gfx
