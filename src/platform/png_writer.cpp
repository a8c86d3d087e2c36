// PNG files by libpng: 8-bit RGB rows, libpng's filters and zlib's middle level.
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace pc {
namespace {

constexpr int BIT_DEPTH = 8;
constexpr int RGB_BYTES = 3;
// A screenshot is written on the window's thread: level 9 takes five times as long (about half a
// second for 1280x960 text) for files a tenth smaller (screenshot_bench).
constexpr int COMPRESSION_LEVEL = 6;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// libpng reports errors by longjmp: everything with a destructor lives outside encode().
bool encode(std::FILE* file, const Frame& frame, const PngLook& look,
            std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, COMPRESSION_LEVEL);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), BIT_DEPTH,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_16 transparent{};
    if (look.transparent_rgb) {
        transparent.red = png_uint_16((*look.transparent_rgb >> 16) & 0xFF);
        transparent.green = png_uint_16((*look.transparent_rgb >> 8) & 0xFF);
        transparent.blue = png_uint_16(*look.transparent_rgb & 0xFF);
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_png(const std::string& path, const Frame& frame, const PngLook& look) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != std::size_t(frame.width) * std::size_t(frame.height)) {
        return false;
    }
    const std::size_t row_bytes = std::size_t(frame.width) * RGB_BYTES;
    std::vector<png_byte> bytes(row_bytes * std::size_t(frame.height));
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint32_t rgb = frame.pixels[i];
        bytes[i * RGB_BYTES] = png_byte(rgb >> 16);
        bytes[i * RGB_BYTES + 1] = png_byte(rgb >> 8);
        bytes[i * RGB_BYTES + 2] = png_byte(rgb);
    }
    std::vector<png_bytep> rows(std::size_t(frame.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = bytes.data() + y * row_bytes;
    }
    // Written beside its place and renamed into it, so that nobody sees half a picture.
    const std::string partial = path + ".new";
    File file(std::fopen(partial.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    const bool written = encode(file.get(), frame, look, rows) && std::fclose(file.release()) == 0;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace pc
