// Makes the game's icon from one of its EGA pictures: the picture as the monitor shows it (its
// pixels 1.37 times as tall as wide), centred in a square, the background around the figure
// transparent, enlarged or reduced by sampling, so that the pixels stay sharp.
// Usage: mkicon PICTURE.xpm SIZE OUTPUT.png   a PNG icon of SIZE x SIZE pixels
//        mkicon PICTURE.xpm SIZE OUTPUT.cpp   the same as sdl::WINDOW_ICON, for the window
#include "platform/graphics.h"
#include "platform/png_writer.h"
#include "platform/standard_colours.h"
#include "shape_format.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A 4:3 monitor shows the EGA's 640x350 pixels this many times as tall as wide.
constexpr double PIXEL_ASPECT = 3.0 / 4.0 * pc::SCREEN_WIDTH / pc::EGA_HEIGHT;
constexpr int MIN_SIZE_PX = 8;
constexpr int MAX_SIZE_PX = 1024;
// Stands for transparency in the PNG; no picture of the 16 standard colours uses it.
constexpr std::uint32_t TRANSPARENT_KEY = 0x010203;
constexpr std::uint32_t OPAQUE = 0xFF000000;

// Which pixels are background: the colour of the top left corner wherever it joins the edge.
std::vector<bool> background(const shapes::Picture& picture) {
    std::vector<bool> outside(picture.pixels.size(), false);
    const std::uint8_t colour = picture.at(0, 0);
    std::vector<int> todo;
    for (int x = 0; x < picture.width; ++x) {
        todo.push_back(x);
        todo.push_back((picture.height - 1) * picture.width + x);
    }
    for (int y = 0; y < picture.height; ++y) {
        todo.push_back(y * picture.width);
        todo.push_back(y * picture.width + picture.width - 1);
    }
    while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        if (outside[std::size_t(at)] || picture.pixels[std::size_t(at)] != colour) {
            continue;
        }
        outside[std::size_t(at)] = true;
        const int x = at % picture.width;
        const int y = at / picture.width;
        if (x > 0)
            todo.push_back(at - 1);
        if (x + 1 < picture.width)
            todo.push_back(at + 1);
        if (y > 0)
            todo.push_back(at - picture.width);
        if (y + 1 < picture.height)
            todo.push_back(at + picture.width);
    }
    return outside;
}

// The icon as 0xAARRGGBB words, alpha 0 outside the figure.
std::vector<std::uint32_t> draw_icon(const shapes::Picture& picture, int size) {
    const std::vector<bool> outside = background(picture);
    const double shown_w = picture.width;
    const double shown_h = picture.height * PIXEL_ASPECT;
    const double scale = size / (shown_w > shown_h ? shown_w : shown_h);
    const double left = (size - shown_w * scale) / 2;
    const double top = (size - shown_h * scale) / 2;
    std::vector<std::uint32_t> icon(std::size_t(size) * std::size_t(size), 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double px = (x + 0.5 - left) / scale;
            const double py = (y + 0.5 - top) / (scale * PIXEL_ASPECT);
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) {
                continue;
            }
            const std::size_t at = std::size_t(int(py) * picture.width + int(px));
            if (!outside[at]) {
                icon[std::size_t(y * size + x)] = OPAQUE | pc::STANDARD_RGB[picture.pixels[at]];
            }
        }
    }
    return icon;
}

bool write_png_icon(const std::string& path, const std::vector<std::uint32_t>& icon, int size) {
    pc::Frame frame{size, size, {}};
    for (const std::uint32_t argb : icon) {
        frame.pixels.push_back((argb & OPAQUE) != 0 ? argb & ~OPAQUE : TRANSPARENT_KEY);
    }
    return pc::write_png(path, frame, {.transparent_rgb = TRANSPARENT_KEY});
}

bool write_source(const std::string& path, const std::vector<std::uint32_t>& icon, int size) {
    std::ofstream out(path);
    out << "// Made by tools/mkicon from the game's art; not to be edited.\n"
           "#include \"platform/sdl/window_dress.h\"\n\n"
           "namespace sdl {\nnamespace {\nconstexpr std::uint32_t PIXELS[] = {";
    for (std::size_t i = 0; i < icon.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%08X,", icon[i]);
        out << (i % 8 == 0 ? "\n    " : " ") << word;
    }
    out << "\n};\n} // namespace\n\nconst IconImage WINDOW_ICON{" << size
        << ", PIXELS};\n\n} // namespace sdl\n";
    out.close();
    return !out.fail();
}

} // namespace

int main(int argc, char** argv) {
    int size = 0;
    const std::string size_text = argc == 4 ? argv[2] : "";
    const auto [end, error] =
        std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
    if (argc != 4 || error != std::errc() || end != size_text.data() + size_text.size() ||
        size < MIN_SIZE_PX || size > MAX_SIZE_PX) {
        std::fprintf(stderr, "usage: mkicon PICTURE.xpm SIZE(%d..%d) OUTPUT.png|OUTPUT.cpp\n",
                     MIN_SIZE_PX, MAX_SIZE_PX);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const auto picture = shapes::parse_xpm(text.str(), shapes::Adapter::EGA, why);
    if (!in || !picture) {
        std::fprintf(stderr, "mkicon: cannot read %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const std::vector<std::uint32_t> icon = draw_icon(*picture, size);
    const std::string output = argv[3];
    const bool written = output.ends_with(".cpp") ? write_source(output, icon, size)
                                                  : write_png_icon(output, icon, size);
    if (!written) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
