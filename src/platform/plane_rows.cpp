// Byte-wise drawing into plane rows: source bytes shifted into place, edges masked.
#include "platform/plane_rows.h"

#include <algorithm>
#include <utility>

#include "platform/graphics.h"

namespace pc::gfx {
namespace {

constexpr int BITS_PER_BYTE = 8;
constexpr unsigned ALL_BITS = 0xFF;

// The span's pixels within its k-th byte.
std::uint8_t byte_mask(const RowSpan& span, int k) {
    std::uint8_t mask = 0xFF;
    if (k == 0)
        mask = span.first_mask;
    if (k == span.count - 1)
        mask = std::uint8_t(mask & span.last_mask);
    return mask;
}

template <BitOp OP>
void put_bits_as(std::uint8_t* row, const RowSpan& span, const std::uint8_t* src, long src_bytes) {
    std::uint8_t* out = row + span.first_byte;
    // The source byte before each destination byte's own, out of range as 0: those bits fall
    // outside the span.
    long j = span.source_first;
    const auto source = [&](long at) -> unsigned {
        return at >= 0 && at < src_bytes ? src[at] : 0U;
    };
    unsigned previous = source(j - 1);
    for (int k = 0; k < span.count; ++k, ++j) {
        const unsigned current = source(j);
        const auto drawn =
            std::uint8_t((((previous << BITS_PER_BYTE) | current) >> span.shift) & ALL_BITS);
        out[k] = combine<OP, std::uint8_t>(out[k], drawn, byte_mask(span, k));
        previous = current;
    }
}

} // namespace

RowSpan row_span(long x, long bits) {
    RowSpan span;
    const auto [start, end] = on_screen(x, bits);
    if (start >= end)
        return span;
    span.first_byte = int(start / BITS_PER_BYTE);
    const int last_byte = int((end - 1) / BITS_PER_BYTE);
    span.count = last_byte - span.first_byte + 1;
    span.first_mask = std::uint8_t(ALL_BITS >> (start % BITS_PER_BYTE));
    span.last_mask = std::uint8_t((ALL_BITS << (7 - (end - 1) % BITS_PER_BYTE)) & ALL_BITS);
    // Floor division and remainder, so that runs from left of the screen line up too.
    const long x_byte = x >= 0 ? x / BITS_PER_BYTE : -((-x + 7) / BITS_PER_BYTE);
    span.shift = int(x - x_byte * BITS_PER_BYTE);
    span.source_first = span.first_byte - x_byte;
    return span;
}

void put_bits(std::uint8_t* row, const RowSpan& span, const std::uint8_t* src, long src_bytes,
              BitOp op) {
    with_bit_op(op, [&]<BitOp OP>() { put_bits_as<OP>(row, span, src, src_bytes); });
}

FillSpan fill_span(const RowSpan& span) {
    constexpr std::uint64_t ALL = ~std::uint64_t{0};
    FillSpan fill;
    fill.first_byte = span.first_byte;
    fill.words = (span.count + 7) / 8;
    // The first word's mask and the last's; the words between take every bit.
    const auto word_mask = [&span](int at) {
        const int bytes = std::min(8, span.count - at);
        const int unused_bits = 64 - 8 * bytes;
        std::uint64_t mask = ALL << unused_bits;
        if (at == 0)
            mask &= (std::uint64_t{span.first_mask} << 56) | (ALL >> 8);
        if (at + bytes == span.count)
            mask &= ~(std::uint64_t(std::uint8_t(~span.last_mask)) << unused_bits);
        return memory_order(mask);
    };
    if (fill.words > 0) {
        fill.first_mask = word_mask(0);
        fill.last_mask = word_mask(8 * (fill.words - 1));
    }
    return fill;
}

} // namespace pc::gfx
