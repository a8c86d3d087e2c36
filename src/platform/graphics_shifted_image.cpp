// Images copied whole with COPY_PUT from words made ready for their place in a byte.
#include <array>
#include <cstring>
#include <vector>

#include "platform/graphics_state.h"
#include "platform/plane_rows.h"

namespace pc::gfx {
namespace {

constexpr std::size_t IMAGE_HEADER_BYTES = 4;
constexpr int BITS_PER_BYTE = 8;
constexpr std::size_t SLOTS = 128; // a power of two, well above the images a program draws by turns

// One image's rows for each place of its left edge in a byte: row by row, plane 0 first, each
// word shifted to its place, masked and in memory order.
struct ShiftedImage {
    const std::uint8_t* data = nullptr;
    std::vector<std::uint8_t> bytes; // what they were made from
    int planes = 0;
    std::array<std::vector<std::uint64_t>, BITS_PER_BYTE> words;
    std::array<std::uint64_t, BITS_PER_BYTE> masks{};
};

std::array<ShiftedImage, SLOTS> slots;

ShiftedImage& slot_for(std::span<const std::uint8_t> image, int planes) {
    // Open addressing by the buffer's address; a full table gives up the first slot looked at.
    constexpr std::uint64_t SPREAD = 0x9E3779B97F4A7C15U;
    const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(image.data()));
    const std::size_t home = std::size_t((address * SPREAD) >> 57) % SLOTS;
    std::size_t at = home;
    while (slots[at].data != image.data() && slots[at].data != nullptr) {
        at = (at + 1) % SLOTS;
        if (at == home)
            break;
    }
    ShiftedImage& slot = slots[at];
    if (slot.data != image.data() || slot.planes != planes || slot.bytes.size() != image.size() ||
        std::memcmp(slot.bytes.data(), image.data(), image.size()) != 0) {
        slot.data = image.data();
        slot.planes = planes;
        slot.bytes.assign(image.begin(), image.end());
        for (auto& words : slot.words)
            words.clear();
    }
    return slot;
}

void make_words(ShiftedImage& slot, const WordSpan& span, long width, long height) {
    const long strip_bytes = (width + BITS_PER_BYTE - 1) / BITS_PER_BYTE;
    const long row_bytes = strip_bytes * slot.planes;
    std::vector<std::uint64_t>& words = slot.words[std::size_t(span.shift)];
    words.resize(std::size_t(height) * std::size_t(slot.planes));
    const std::uint8_t* strips = slot.bytes.data() + IMAGE_HEADER_BYTES;
    for (long r = 0; r < height; ++r) {
        for (int plane = 0; plane < slot.planes; ++plane) {
            // Plane 3's strip comes first in an image row, plane 0's last.
            const std::uint8_t* strip =
                strips + r * row_bytes + (slot.planes - 1 - plane) * strip_bytes;
            words[std::size_t(r) * std::size_t(slot.planes) + std::size_t(plane)] =
                memory_order(span.align(load_word(strip, strip_bytes))) & span.memory_mask;
        }
    }
    slot.masks[std::size_t(span.shift)] = span.memory_mask;
}

template <int PLANES>
void copy_rows(const std::uint64_t* words, std::uint64_t mask, int first_byte, int top, long first,
               long end) {
    const State& s = state();
    std::uint8_t* out = plane_row(s.active, int(top + first), 0) + first_byte;
    words += first * PLANES;
#pragma GCC unroll 2
    for (long r = first; r < end; ++r, out += PLANES * ROW_BYTES, words += PLANES) {
#pragma GCC unroll 4
        for (int p = 0; p < PLANES; ++p) {
            std::uint64_t page = 0;
            std::memcpy(&page, out + p * ROW_BYTES, sizeof page);
            page = (page & ~mask) | words[p];
            std::memcpy(out + p * ROW_BYTES, &page, sizeof page);
        }
    }
}

} // namespace

bool put_image_shifted(int left, int top, std::span<const std::uint8_t> image, long width,
                       long height) {
    const State& s = state();
    if (width > WORD_RUN_BITS || left < 0 || long(left) + width > SCREEN_WIDTH ||
        image.size() < image_size(int(width), int(height), s.planes))
        return false;
    // Wholly on the screen: the image starts in byte left / 8, at bit left % 8 of it.
    const auto shift = std::size_t(left % BITS_PER_BYTE);
    const int first_byte = left / BITS_PER_BYTE;
    ShiftedImage& slot = slot_for(image, s.planes);
    if (slot.words[shift].empty())
        make_words(slot, word_span(left, width), width, height);
    const long first = std::max(0L, -long(top));
    const long end = std::min(height, long(s.height) - long(top));
    if (first >= end)
        return true;
    const std::uint64_t* words = slot.words[shift].data();
    const std::uint64_t mask = slot.masks[shift];
    if (s.planes == EGA_PLANES)
        copy_rows<EGA_PLANES>(words, mask, first_byte, top, first, end);
    else
        copy_rows<1>(words, mask, first_byte, top, first, end);
    return true;
}

} // namespace pc::gfx
