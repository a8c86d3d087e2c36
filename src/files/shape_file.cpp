#include "files/shape_file.h"

#include "base/globals.h"
#include "base/screen_mode.h"
#include "files/file_places.h"
#include "platform/disk.h"
#include "platform/failure_report.h"
#include "platform/process.h"
#include "platform/textscreen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t SHAPE_FILE_BYTES = std::size_t(SHAPE_COUNT) * SHAPE_RECORD_BYTES;

struct ShapeFileName {
    const char* on_disk; // looked up in lower case
    const char* shown;   // named in messages with a capital K and upper-case extension
};

constexpr ShapeFileName EGA_SHAPE_FILE{"kelvox.ega", "Kelvox.EGA"};
constexpr ShapeFileName CGA_SHAPE_FILE{"kelvox.cga", "Kelvox.CGA"};

[[noreturn]] void stop_without_shapes(const std::string& message) {
    shut_graphics();
    dos::printf("%s", message.c_str());
    dos::exit(pc::EXIT_NO_SHAPE_FILE);
}

// The game's message stays as it was; the host's user also learns where the file was sought.
[[noreturn]] void stop_unfound(const ShapeFileName& name, const std::vector<std::string>& folders) {
    std::string where;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        where += (i == 0 ? "" : i + 1 == folders.size() ? " and " : ", ") + folders[i];
    }
    shut_graphics();
    dos::printf("Can't locate Shape File: %s", name.shown);
    // On a terminal the line below would run on from the message, which ends no line.
    if (isatty(STDOUT_FILENO) != 0) {
        std::fputs("\n", stdout);
    }
    pc::report_failure(std::string("looked for ") + name.on_disk + " in " + where);
    dos::exit(pc::EXIT_NO_SHAPE_FILE);
}

} // namespace

bool read_shape_records(std::string_view bytes) {
    // A short file would fill the images with end-of-file bytes: it is refused instead.
    if (bytes.size() < SHAPE_FILE_BYTES)
        return false;
    // The record's last byte has no room in the buffer and is dropped.
    for (int k = 0; k < SHAPE_COUNT; ++k)
        std::copy_n(bytes.data() + std::size_t(k) * SHAPE_RECORD_BYTES, SHAPE_BUFFER_BYTES,
                    shape_buffers + k * SHAPE_BUFFER_BYTES);
    return true;
}

void load_shape_file() {
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        shape_table[k] = std::span<const std::uint8_t>(shape_buffers + k * SHAPE_BUFFER_BYTES,
                                                       SHAPE_BUFFER_BYTES);
    }
    const ShapeFileName& name = on_cga() ? CGA_SHAPE_FILE : EGA_SHAPE_FILE;
    const ShapeFileSearch search = settle_file_places(name.on_disk);
    if (!search.path)
        stop_unfound(name, search.looked_in);
    std::string bytes;
    const pc::DiskResult result = pc::read_disk_file(search.path->c_str(), SHAPE_FILE_BYTES, bytes);
    if (!result) {
        if (!result.missing())
            pc::report_failure("cannot read " + *search.path + ": " + result.why());
        stop_without_shapes(std::string("Can't locate Shape File: ") + name.shown);
    }
    if (!read_shape_records(bytes))
        stop_without_shapes(std::string("Shape File ") + name.shown + " is incomplete");
}
