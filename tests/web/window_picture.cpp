// The window's picture of a screen, for the page's picture test: reads a screen as the
// simulator's shot writes it (PNG, the screen's own size) and writes what the window's scaler
// draws of it in a window of WIDTH x HEIGHT pixels, as raw RGB bytes row by row.
//   web_window_picture SHOT.png WIDTH HEIGHT OUT.rgb
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/software_scaler.h"

namespace {

// The shot's colours as palette entries in the order they first come.
bool read_screen(const char* path, pc::IndexedFrame& frame) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        return false;
    }
    frame.width = int(image.width);
    frame.height = int(image.height);
    frame.indices.resize(rgb.size() / 3);
    std::size_t colours = 0;
    for (std::size_t i = 0; i < frame.indices.size(); ++i) {
        const std::uint32_t colour =
            std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        const auto known = frame.palette.begin() + std::ptrdiff_t(colours);
        const auto at = std::find(frame.palette.begin(), known, colour);
        if (at == known) {
            if (colours == frame.palette.size()) {
                return false;
            }
            frame.palette[colours++] = colour;
        }
        frame.indices[i] = std::uint8_t(at - frame.palette.begin());
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: web_window_picture SHOT.png WIDTH HEIGHT OUT.rgb\n");
        return 2;
    }
    pc::IndexedFrame frame;
    if (!read_screen(argv[1], frame)) {
        std::fprintf(stderr, "web_window_picture: %s is no screen of 16 colours\n", argv[1]);
        return 1;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    std::vector<std::uint32_t> window(std::size_t(width) * std::size_t(height));
    pc::SoftwareScaler scaler;
    scaler.draw(frame, window.data(), width, width, height);
    std::string bytes;
    bytes.reserve(window.size() * 3);
    for (const std::uint32_t pixel : window) {
        bytes += char(pixel >> 16 & 0xFF);
        bytes += char(pixel >> 8 & 0xFF);
        bytes += char(pixel & 0xFF);
    }
    std::ofstream out(argv[4], std::ios::binary);
    out << bytes;
    return out ? 0 : 1;
}
