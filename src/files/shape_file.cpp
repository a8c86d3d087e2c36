#include "files/shape_file.h"

#include "base/globals.h"
#include "base/screen_mode.h"
#include "platform/process.h"
#include "platform/textscreen.h"

#include <cstdio>
#include <string>

namespace {

constexpr int EXIT_NO_SHAPE_FILE = 3;

struct ShapeFileName {
    const char* on_disk; // looked up in lower case
    const char* shown;   // named in messages with a capital K and upper-case extension
};

constexpr ShapeFileName EGA_SHAPE_FILE{"kelvox.ega", "Kelvox.EGA"};
constexpr ShapeFileName CGA_SHAPE_FILE{"kelvox.cga", "Kelvox.CGA"};

[[noreturn]] void stop_without_shapes(const std::string& message) {
    shut_graphics();
    dos::printf("%s", message.c_str());
    dos::exit(EXIT_NO_SHAPE_FILE);
}

} // namespace

void load_shape_file() {
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        ShapeTable[k] = std::span<const std::uint8_t>(shape_buffers + k * SHAPE_BUFFER_BYTES,
                                                      SHAPE_BUFFER_BYTES);
    }
    const ShapeFileName& name = adapter == ADAPTER_CGA ? CGA_SHAPE_FILE : EGA_SHAPE_FILE;
    std::FILE* file = std::fopen(name.on_disk, "rb");
    if (file == nullptr) {
        stop_without_shapes(std::string("Can't locate Shape File: ") + name.shown);
    }
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        for (int i = 0; i < SHAPE_RECORD_BYTES; ++i) {
            const int byte = std::fgetc(file);
            // A short file would fill the images with end-of-file bytes: refuse it instead.
            if (byte == EOF) {
                std::fclose(file);
                stop_without_shapes(std::string("Shape File ") + name.shown + " is incomplete");
            }
            // The record's last byte has no room in the buffer and is dropped.
            if (i < SHAPE_BUFFER_BYTES) {
                shape_buffers[k * SHAPE_BUFFER_BYTES + i] = std::uint8_t(byte);
            }
        }
    }
    std::fclose(file);
}
