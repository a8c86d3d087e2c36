// Shows a shape file as a PNG contact sheet: its 27 images in index order, and below them the
// head (image 0) drawn with AND over every object and the Barren Area, as the game draws it.
// Usage: shape2png SHAPE_FILE OUTPUT.png [--ega|--cga]   (default: from the file's extension)
#include "files/shape_file.h"
#include "platform/png_writer.h"
#include "platform/standard_colours.h"
#include "shape_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t RECORD_BYTES = SHAPE_RECORD_BYTES;
constexpr std::size_t BUFFER_BYTES = SHAPE_BUFFER_BYTES;
// Objects 4 to 15 are 12 pictures, so the composites fill exactly one row of the sheet.
constexpr int SHEET_COLUMNS = 12;
constexpr int FIRST_OBJECT = 4;
constexpr int LAST_ANDED = 15;
constexpr int GAP_PIXELS = 4;
// The board's red behind the cells, so that a hole in an image would show.
constexpr std::uint32_t EGA_GAP_RGB = 0xAA0000;
constexpr std::uint32_t CGA_GAP_RGB = 0x808080;

// Screen pixels are not square: EGA 640x350 and CGA 640x200 both fill a 4:3 monitor.
struct Scale {
    int x;
    int y;
};
// Small whole numbers near the true pixel shape: 640 / 350 * 3/4 is about 1.37 against 4/3 here,
// and 640 / 200 * 3/4 is 2.4 against 7/3 for CGA.
constexpr Scale EGA_SCALE{3, 4};
constexpr Scale CGA_SCALE{3, 7};

// A CGA pixel is one bit, so any value but 0 is white. For EGA the mask keeps the index within the
// 16 standard colours.
std::uint32_t pixel_rgb(std::uint8_t colour, shapes::Adapter adapter) {
    if (adapter == shapes::Adapter::CGA) {
        return colour ? pc::STANDARD_RGB[15] : pc::STANDARD_RGB[0];
    }
    return pc::STANDARD_RGB[colour & 15];
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: shape2png SHAPE_FILE OUTPUT.png [--ega|--cga]\n");
        return 2;
    }
    const std::string input = argv[1];
    const std::string choice = argc == 4 ? argv[3] : "";
    // The option wins over the extension: --ega shows a file named .cga as EGA. The extension
    // counts only when no option is given, in upper or lower case.
    const bool cga = choice == "--cga" || (choice.empty() && lower(input).ends_with(".cga"));
    const shapes::Adapter adapter = cga ? shapes::Adapter::CGA : shapes::Adapter::EGA;
    const Scale scale = cga ? CGA_SCALE : EGA_SCALE;

    std::ifstream in(input, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    // A file that could not be opened has its fail bit set without end of file, and is caught
    // here.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "shape2png: cannot read %s\n", input.c_str());
        return 1;
    }
    std::vector<shapes::Picture> pictures;
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        const std::size_t start = std::size_t(k) * RECORD_BYTES;
        // Only the buffer's part of a record is needed, so the last record may lack its padding.
        if (start + BUFFER_BYTES > file.size()) {
            std::fprintf(stderr, "shape2png: %s holds only %zu bytes\n", input.c_str(),
                         file.size());
            return 1;
        }
        const std::vector<std::uint8_t> buffer(file.begin() + std::ptrdiff_t(start),
                                               file.begin() + std::ptrdiff_t(start + BUFFER_BYTES));
        // Fails when the size in the image's header asks for more bytes than the buffer holds.
        const auto picture = shapes::decode_image(buffer, adapter);
        if (!picture) {
            std::fprintf(stderr, "shape2png: image %d does not fit its buffer\n", k);
            return 1;
        }
        pictures.push_back(*picture);
    }
    // The head drawn with AND over each object, pixel by pixel as the library does.
    std::vector<shapes::Picture> composites;
    for (int k = FIRST_OBJECT; k <= LAST_ANDED; ++k) {
        // Works on a copy, since the sheet also shows the object without the head.
        shapes::Picture mixed = pictures[std::size_t(k)];
        const shapes::Picture& head = pictures[0];
        for (int y = 0; y < std::min(mixed.height, head.height); ++y) {
            for (int x = 0; x < std::min(mixed.width, head.width); ++x) {
                // ANDing the colour indexes equals ANDing each plane: a head pixel of 15 keeps the
                // object's colour, 0 turns it black, and 14 over 3 gives 2. Pixels outside the
                // smaller of the two pictures keep the object's colour.
                mixed.pixels[std::size_t(y * mixed.width + x)] &= head.at(x, y);
            }
        }
        composites.push_back(mixed);
    }

    int cell_width = 0;
    int cell_height = 0;
    for (const shapes::Picture& picture : pictures) {
        cell_width = std::max(cell_width, picture.width * scale.x);
        cell_height = std::max(cell_height, picture.height * scale.y);
    }
    // Rounds up, so 27 images in 12 columns take 3 rows; the composites add a fourth.
    const int image_rows = (SHAPE_COUNT + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
    const int rows = image_rows + 1;
    // Each cell brings one gap and the sheet starts with one. The last gap in the height makes
    // room for the composites, which place moves down by GAP_PIXELS.
    pc::Frame sheet{GAP_PIXELS + SHEET_COLUMNS * (cell_width + GAP_PIXELS),
                    GAP_PIXELS + rows * (cell_height + GAP_PIXELS) + GAP_PIXELS,
                    {}};
    sheet.pixels.assign(std::size_t(sheet.width * sheet.height), cga ? CGA_GAP_RGB : EGA_GAP_RGB);
    // Enlarges by repeating pixels: with scale.x = 3, sheet columns 0 to 2 of a cell show picture
    // column 0, and column 3 shows picture column 1. It does not check bounds, so a slot must lie
    // within rows * SHEET_COLUMNS.
    const auto place = [&](const shapes::Picture& picture, int slot, int extra_y) {
        const int left = GAP_PIXELS + (slot % SHEET_COLUMNS) * (cell_width + GAP_PIXELS);
        const int top = GAP_PIXELS + (slot / SHEET_COLUMNS) * (cell_height + GAP_PIXELS) + extra_y;
        for (int y = 0; y < picture.height * scale.y; ++y) {
            for (int x = 0; x < picture.width * scale.x; ++x) {
                sheet.pixels[std::size_t((top + y) * sheet.width + left + x)] =
                    pixel_rgb(picture.at(x / scale.x, y / scale.y), adapter);
            }
        }
    };
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        place(pictures[std::size_t(k)], k, 0);
    }
    for (std::size_t i = 0; i < composites.size(); ++i) {
        // The first composite gets slot 3 * 12 = 36, the start of the fourth row, even though the
        // images end at slot 26.
        place(composites[i], image_rows * SHEET_COLUMNS + int(i), GAP_PIXELS);
    }
    if (!pc::write_png(argv[2], sheet)) {
        std::fprintf(stderr, "shape2png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
