// A small PNG writer: 8-bit RGB, no filtering, the image data in stored deflate blocks.
#include "platform/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace pc {
namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t BIT_DEPTH = 8;
constexpr std::uint8_t COLOUR_TYPE_RGB = 2;
constexpr std::uint8_t FILTER_NONE = 0;
// zlib header: deflate with a 32 KiB window, no preset dictionary, fastest level (a multiple of
// 31).
constexpr std::array<std::uint8_t, 2> ZLIB_HEADER = {0x78, 0x01};
constexpr std::size_t MAX_STORED_BLOCK = 65535;
constexpr std::uint32_t ADLER_MODULUS = 65521;
constexpr std::uint32_t CRC_POLYNOMIAL = 0xEDB88320;

using Bytes = std::vector<std::uint8_t>;

void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(std::uint8_t(value >> shift));
    }
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? CRC_POLYNOMIAL ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFF;
}

std::uint32_t adler32(const Bytes& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % ADLER_MODULUS;
        b = (b + a) % ADLER_MODULUS;
    }
    return (b << 16) | a;
}

void put_chunk(Bytes& out, const char (&type)[5], const Bytes& body) {
    put_u32(out, std::uint32_t(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put_u32(out, crc32(out.data() + start, out.size() - start));
}

Bytes zlib_stored(const Bytes& raw) {
    Bytes out(ZLIB_HEADER.begin(), ZLIB_HEADER.end());
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(MAX_STORED_BLOCK, raw.size() - at);
        const bool last = at + size == raw.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00 (stored)
        out.push_back(std::uint8_t(size));
        out.push_back(std::uint8_t(size >> 8));
        out.push_back(std::uint8_t(~size));
        out.push_back(std::uint8_t(~size >> 8));
        out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + size));
        at += size;
    } while (at < raw.size());
    put_u32(out, adler32(raw));
    return out;
}

} // namespace

bool write_png(const std::string& path, const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != std::size_t(frame.width) * std::size_t(frame.height)) {
        return false;
    }
    Bytes raw;
    raw.reserve(std::size_t(frame.height) * (1 + 3 * std::size_t(frame.width)));
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        if (i % std::size_t(frame.width) == 0) {
            raw.push_back(FILTER_NONE);
        }
        const std::uint32_t rgb = frame.pixels[i];
        raw.push_back(std::uint8_t(rgb >> 16));
        raw.push_back(std::uint8_t(rgb >> 8));
        raw.push_back(std::uint8_t(rgb));
    }
    Bytes header;
    put_u32(header, std::uint32_t(frame.width));
    put_u32(header, std::uint32_t(frame.height));
    header.insert(header.end(), {BIT_DEPTH, COLOUR_TYPE_RGB, 0, 0, 0});

    Bytes png(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", zlib_stored(raw));
    put_chunk(png, "IEND", {});

    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                               &std::fclose);
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
    return std::fflush(file.get()) == 0 && written;
}

} // namespace pc
