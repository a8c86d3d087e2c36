// Writes kelvox.ega and kelvox.cga from the XPM pictures in assets/ega and assets/cga.
// Usage: mkshapes ASSETS_DIR OUTPUT_DIR
#include "files/shape_file.h"
#include "shape_format.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every record takes this many bytes in the file, however small its image, so record k starts at k
// * RECORD_BYTES.
constexpr std::size_t RECORD_BYTES = SHAPE_RECORD_BYTES;
// The loader keeps 279 bytes of a record.
constexpr std::size_t BUFFER_BYTES = SHAPE_BUFFER_BYTES;

struct AdapterFiles {
    shapes::Adapter adapter;
    const char* folder;
    const char* shape_file;
};

constexpr AdapterFiles ADAPTERS[] = {
    {shapes::Adapter::EGA, "ega", "kelvox.ega"},
    {shapes::Adapter::CGA, "cga", "kelvox.cga"},
};

// Returns false so that a caller can report and give up in one statement, return fail(...).
bool fail(const std::string& message) {
    std::fprintf(stderr, "mkshapes: %s\n", message.c_str());
    return false;
}

// Sources are named NN_name.xpm, NN being the image's index 00..26.
bool find_sources(const fs::path& folder, std::vector<fs::path>& sources) {
    // An empty path marks an index that has no picture yet; the checks for duplicates and for gaps
    // both rely on it.
    sources.assign(SHAPE_COUNT, {});
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".xpm") {
            continue;
        }
        int index = -1;
        // %2d reads at most two digits, and as decimal, so "08_x.xpm" gives 8 and not a bad octal
        // number.
        if (std::sscanf(name.c_str(), "%2d_", &index) != 1 || index < 0 || index >= SHAPE_COUNT) {
            return fail(name + ": name does not start with an image index 00..26");
        }
        if (!sources[std::size_t(index)].empty()) {
            return fail(name + ": a second picture for index " + std::to_string(index));
        }
        sources[std::size_t(index)] = entry.path();
    }
    // A folder that cannot be opened sets ec and makes the loop run zero times. This has to come
    // before the search for gaps, which would otherwise blame a missing picture 0.
    if (ec) {
        return fail(folder.string() + ": " + ec.message());
    }
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        if (sources[std::size_t(k)].empty()) {
            return fail(folder.string() + ": no picture for index " + std::to_string(k));
        }
    }
    return true;
}

// Collects all records in memory and opens the target only after the last picture has passed, so a
// faulty picture leaves an existing shape file as it was.
bool write_shape_file(const fs::path& assets, const fs::path& output, const AdapterFiles& files) {
    std::vector<fs::path> sources;
    if (!find_sources(assets / files.folder, sources)) {
        return false;
    }
    std::vector<std::uint8_t> contents;
    contents.reserve(RECORD_BYTES * SHAPE_COUNT);
    for (const fs::path& source : sources) {
        std::ifstream in(source);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        const auto picture = shapes::parse_xpm(text.str(), files.adapter, error);
        if (!picture) {
            return fail(source.string() + ": " + error);
        }
        if (picture->width != shapes::IMAGE_WIDTH ||
            picture->height != shapes::image_height(files.adapter)) {
            return fail(source.string() + ": must be " + std::to_string(shapes::IMAGE_WIDTH) + "x" +
                        std::to_string(shapes::image_height(files.adapter)));
        }
        std::vector<std::uint8_t> record = shapes::encode_image(*picture, files.adapter);
        // Measured before the padding below, while the size is still that of the image itself; the
        // limit is what the loader keeps, not the length of the record.
        if (record.size() > BUFFER_BYTES) {
            return fail(source.string() + ": image too large for its buffer");
        }
        record.resize(RECORD_BYTES, 0);
        contents.insert(contents.end(), record.begin(), record.end());
    }
    const fs::path target = output / files.shape_file;
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
    // Also catches a target that could not be opened, since writing to such a stream fails.
    if (!out) {
        return fail(target.string() + ": cannot write");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkshapes ASSETS_DIR OUTPUT_DIR\n");
        return 2;
    }
    // EGA is written first, so a failure in the CGA pictures ends with exit code 1 but leaves the
    // new EGA file in place.
    for (const AdapterFiles& files : ADAPTERS) {
        if (!write_shape_file(argv[1], argv[2], files)) {
            return 1;
        }
    }
    return 0;
}
