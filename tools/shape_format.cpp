/*
 * Turns XPM text into pictures of palette indexes and converts those pictures to and from the
 * planar byte layout of a shape record. parse_xpm splits the text into its quoted strings, then
 * checks the header, the colours and the pixel rows in that order, and explains a refusal through
 * its error argument. encode_image and decode_image mirror each other, so a change to the strip
 * order, bit order or header in one must be made in the other. The adapter decides both which
 * colours are allowed and how many planes an image has. No state is kept between calls.
 */
#include "shape_format.h"

#include <cstdio>
#include <map>

#include "platform/standard_colours.h"

namespace shapes {

namespace {

// The CGA high-resolution mode shows the standard colours 0 and 15.
constexpr std::uint32_t CGA_BLACK_RGB = pc::STANDARD_RGB[0];
constexpr std::uint32_t CGA_WHITE_RGB = pc::STANDARD_RGB[15];

// The quoted strings of an XPM file, in order; comments are skipped.
std::vector<std::string> quoted_strings(const std::string& text) {
    std::vector<std::string> strings;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            // A string without its closing quote is dropped, as is all text after it; parse_xpm
            // then finds too few lines.
            if (end == std::string::npos) {
                break;
            }
            strings.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return strings;
}

// Takes exact matches only, without looking for the nearest colour. For CGA white becomes 1 and
// not 15, because the index is the single bit stored for the pixel.
std::optional<std::uint8_t> palette_index(std::uint32_t rgb, Adapter adapter) {
    if (adapter == Adapter::CGA) {
        if (rgb == CGA_BLACK_RGB) {
            return 0;
        }
        if (rgb == CGA_WHITE_RGB) {
            return 1;
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < pc::STANDARD_RGB.size(); ++i) {
        if (pc::STANDARD_RGB[i] == rgb) {
            return std::uint8_t(i);
        }
    }
    return std::nullopt;
}

// Rounds up to whole bytes: 8 pixels take 1 byte, 9 take 2.
int strip_bytes(int width) {
    return (width + 7) / 8;
}

} // namespace

std::optional<Picture> parse_xpm(const std::string& text, Adapter adapter, std::string& error) {
    const std::vector<std::string> strings = quoted_strings(text);
    int width = 0;
    int height = 0;
    int colours = 0;
    int chars_per_pixel = 0;
    if (strings.empty() ||
        std::sscanf(strings[0].c_str(), "%d %d %d %d", &width, &height, &colours,
                    &chars_per_pixel) != 4 ||
        chars_per_pixel != 1 || width <= 0 || height <= 0 || colours <= 0) {
        error = "not an XPM image with one character per pixel";
        return std::nullopt;
    }
    // The order is one header, the colours, then the rows. With the exact count checked here, the
    // indexes used below stay within strings.
    if (strings.size() != std::size_t(1 + colours + height)) {
        error = "wrong number of colour and pixel lines";
        return std::nullopt;
    }
    std::map<char, std::uint8_t> colour_of;
    for (int c = 1; c <= colours; ++c) {
        const std::string& line = strings[std::size_t(c)];
        unsigned rgb = 0;
        // Scanning starts after the first character, which is the pixel's own and may itself be a
        // blank. The blanks in the format match any run of white space, tabs included.
        if (line.size() < 2 || std::sscanf(line.c_str() + 1, " c #%6x", &rgb) != 1) {
            error = "colour line not of the form \"x c #RRGGBB\": " + line;
            return std::nullopt;
        }
        const std::optional<std::uint8_t> index = palette_index(rgb, adapter);
        if (!index) {
            error = "colour not in the adapter's palette: " + line;
            return std::nullopt;
        }
        // If a character is defined twice, the later line wins.
        colour_of[line[0]] = *index;
    }
    Picture picture{width, height, {}};
    picture.pixels.reserve(std::size_t(width * height));
    for (int y = 0; y < height; ++y) {
        const std::string& row = strings[std::size_t(1 + colours + y)];
        if (int(row.size()) != width) {
            error = "row " + std::to_string(y) + " is not " + std::to_string(width) + " wide";
            return std::nullopt;
        }
        for (char ch : row) {
            const auto found = colour_of.find(ch);
            if (found == colour_of.end()) {
                error = std::string("undefined pixel character '") + ch + "' in row " +
                        std::to_string(y);
                return std::nullopt;
            }
            picture.pixels.push_back(found->second);
        }
    }
    return picture;
}

// Writes width - 1 and height - 1 as words, low byte first, then for each row one strip per plane.
// A picture 48 pixels wide starts with the bytes 47 and 0.
std::vector<std::uint8_t> encode_image(const Picture& picture, Adapter adapter) {
    const int planes = plane_count(adapter);
    const int strip = strip_bytes(picture.width);
    std::vector<std::uint8_t> bytes(
        std::size_t(IMAGE_HEADER_BYTES + strip * picture.height * planes), 0);
    const auto put_word = [&](std::size_t at, int value) {
        bytes[at] = std::uint8_t(value & 0xFF);
        bytes[at + 1] = std::uint8_t((value >> 8) & 0xFF);
    };
    put_word(0, picture.width - 1);
    put_word(2, picture.height - 1);
    for (int y = 0; y < picture.height; ++y) {
        for (int p = 0; p < planes; ++p) {
            // EGA strips run from plane 3 down to plane 0.
            const int plane = planes - 1 - p;
            // With 4 planes and 2-byte strips, row 1 starts 8 bytes after the header, and its
            // strip p another 2 * p bytes on.
            const std::size_t start = std::size_t(IMAGE_HEADER_BYTES + (y * planes + p) * strip);
            for (int x = 0; x < picture.width; ++x) {
                if ((picture.at(x, y) >> plane) & 1) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of the
                    // strip.
                    bytes[start + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
                }
            }
        }
    }
    return bytes;
}

// Bytes after the image are ignored, so a buffer padded to its full length decodes as well as an
// exact one.
std::optional<Picture> decode_image(const std::vector<std::uint8_t>& bytes, Adapter adapter) {
    if (bytes.size() < std::size_t(IMAGE_HEADER_BYTES)) {
        return std::nullopt;
    }
    const int planes = plane_count(adapter);
    Picture picture;
    picture.width = (bytes[0] | bytes[1] << 8) + 1;
    picture.height = (bytes[2] | bytes[3] << 8) + 1;
    const int strip = strip_bytes(picture.width);
    // Multiplied as std::size_t because the header can claim up to 65536 x 65536 pixels: 8192 *
    // 65536 * 4 is 2^31, too much for a 32-bit int. It must precede the allocation and the loops,
    // which trust these sizes.
    if (std::size_t(IMAGE_HEADER_BYTES) +
            std::size_t(strip) * std::size_t(picture.height) * std::size_t(planes) >
        bytes.size()) {
        return std::nullopt;
    }
    picture.pixels.assign(std::size_t(picture.width * picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int p = 0; p < planes; ++p) {
            const int plane = planes - 1 - p;
            const std::size_t start = std::size_t(IMAGE_HEADER_BYTES + (y * planes + p) * strip);
            for (int x = 0; x < picture.width; ++x) {
                if (bytes[start + std::size_t(x / 8)] & (0x80 >> (x % 8))) {
                    // Bits are only ever added, which relies on the pixels starting at 0. Colour 5
                    // is put together from planes 2 and 0, as 4 + 1.
                    picture.pixels[std::size_t(y * picture.width + x)] |= std::uint8_t(1 << plane);
                }
            }
        }
    }
    return picture;
}

} // namespace shapes
