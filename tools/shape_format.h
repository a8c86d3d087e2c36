// Pictures of the shape files: XPM sources, the graphics library's image layout, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shapes {

enum class Adapter { EGA, CGA };

constexpr int IMAGE_WIDTH = 27;
constexpr int EGA_IMAGE_HEIGHT = 17;
constexpr int CGA_IMAGE_HEIGHT = 12;
constexpr int EGA_PLANES = 4;
constexpr int CGA_PLANES = 1;
constexpr int IMAGE_HEADER_BYTES = 4;

constexpr int image_height(Adapter adapter) {
    return adapter == Adapter::EGA ? EGA_IMAGE_HEIGHT : CGA_IMAGE_HEIGHT;
}
constexpr int plane_count(Adapter adapter) {
    return adapter == Adapter::EGA ? EGA_PLANES : CGA_PLANES;
}

// A picture as palette indexes, row by row (EGA 0..15, CGA 0..1).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// Reads an XPM text image whose colours are the adapter's palette colours (CGA: black and
// white); on failure returns nothing and says why in error.
std::optional<Picture> parse_xpm(const std::string& text, Adapter adapter, std::string& error);

// The picture in the library's image layout: width - 1 and height - 1 as little-endian words,
// then per row the plane strips (EGA planes 3, 2, 1, 0), leftmost pixel in bit 7, spare bits 0.
std::vector<std::uint8_t> encode_image(const Picture& picture, Adapter adapter);

// The picture an image holds, read only within bytes; nothing when its size words overrun them.
std::optional<Picture> decode_image(const std::vector<std::uint8_t>& bytes, Adapter adapter);

} // namespace shapes
