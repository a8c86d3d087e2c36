// The shape files the build writes, and how the game reads them.
#include "base/globals.h"
#include "files/shape_file.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "shape_format.h"
#include "support/fifo_unblocker.h"
#include "support/graphics_fixture.h"
#include "support/scratch_dir.h"
#include "support/sim_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A plain number, not a product of SHAPE_COUNT and SHAPE_RECORD_BYTES, so a change to either that
// alters the size of the built files makes the size check fail.
constexpr std::size_t SHAPE_FILE_BYTES = 7560;

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so a missing built file shows
// up as a wrong size.
Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string as_text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One adapter under the name each side uses: `adapter` for the shapes functions, adapter_flag for
// the game's global variable, driver for open(). `file` is the name both in the build's data
// folder and in the folder the game runs in.
struct AdapterCase {
    const char* name;
    shapes::Adapter adapter;
    std::int16_t adapter_flag;
    int driver;
    const char* file;
    const char* assets;
    int height;
    int planes;
};

// Encoded, an EGA image of 27 pixels a row takes 4 + 17 * 4 * 4 = 276 bytes, and a CGA image 4 +
// 12 * 4 = 52.
const AdapterCase ADAPTER_CASES[] = {
    {"EGA", shapes::Adapter::EGA, 0, EGA, "kelvox.ega", "ega", 17, 4},
    {"CGA", shapes::Adapter::CGA, 1, CGA, "kelvox.cga", "cga", 12, 1},
};

Bytes built_file(const AdapterCase& c) {
    return read_bytes(fs::path(KELVOX_DATA_DIR) / c.file);
}

// The source pictures of an adapter in index order.
std::vector<shapes::Picture> source_pictures(const AdapterCase& c) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fs::path(KELVOX_ASSETS_DIR) / c.assets)) {
        if (entry.path().extension() == ".xpm") {
            paths.push_back(entry.path());
        }
    }
    // A directory is listed in no fixed order. Sorting makes the position of a name the index of
    // its image, so the source file names must sort in the order of the records.
    std::sort(paths.begin(), paths.end());
    std::vector<shapes::Picture> pictures;
    for (const fs::path& path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        const auto picture = shapes::parse_xpm(text.str(), c.adapter, error);
        EXPECT_TRUE(picture) << path << ": " << error;
        // A picture that does not parse is left out, which would shift the indices of those after
        // it. The caller therefore asserts the number of pictures before it compares any.
        if (picture) {
            pictures.push_back(*picture);
        }
    }
    return pictures;
}

TEST(ShapeFormat, EncodesPlanesHighFirstWithTheLeftmostPixelInBitSeven) {
    // Nine pixels: colour 8 (plane 3 only) at the left, colour 1 (plane 0 only) at the right.
    shapes::Picture picture{9, 1, {8, 0, 0, 0, 0, 0, 0, 0, 1}};
    // The first four bytes are width - 1 and height - 1, low byte first: 8 and 0. Then comes one
    // strip of two bytes for each plane, from plane 3 down to plane 0. Colour 8 at pixel 0 sets
    // 0x80 in the first byte of plane 3, and colour 1 at pixel 8 sets 0x80 in the second byte of
    // plane 0.
    const Bytes expected{8, 0, 0, 0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(shapes::encode_image(picture, shapes::Adapter::EGA), expected);

    shapes::Picture mono{10, 2, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}};
    // Ten pixels need two bytes a row. In the first row pixel 0 gives 0x80 and pixel 9 gives 0x40
    // in the second byte; in the next row pixel 1 gives 0x40 and pixel 8 gives 0x80.
    const Bytes expected_mono{9, 0, 1, 0, 0x80, 0x40, 0x40, 0x80};
    EXPECT_EQ(shapes::encode_image(mono, shapes::Adapter::CGA), expected_mono);
}

TEST(ShapeFormat, RefusesColoursOutsideThePalette) {
    std::string error;
    EXPECT_FALSE(shapes::parse_xpm("\"2 1 2 1\",\"a c #000000\",\"b c #123456\",\"ab\"",
                                   shapes::Adapter::EGA, error));
    EXPECT_NE(error.find("palette"), std::string::npos) << error;
    // The palette belongs to the adapter: the same text with #AAAAAA is refused for CGA and
    // accepted for EGA.
    EXPECT_FALSE(shapes::parse_xpm("\"2 1 2 1\",\"a c #000000\",\"b c #AAAAAA\",\"ab\"",
                                   shapes::Adapter::CGA, error));
    EXPECT_TRUE(shapes::parse_xpm("\"2 1 2 1\",\"a c #000000\",\"b c #AAAAAA\",\"ab\"",
                                  shapes::Adapter::EGA, error));
}

TEST(BuiltShapeFiles, HoldTwentySevenFullCellImagesWithCleanPadding) {
    for (const AdapterCase& c : ADAPTER_CASES) {
        SCOPED_TRACE(c.name);
        const Bytes file = built_file(c);
        ASSERT_EQ(file.size(), SHAPE_FILE_BYTES);
        const std::size_t image_bytes = pc::image_size(27, c.height, c.planes);
        for (int k = 0; k < SHAPE_COUNT; ++k) {
            SCOPED_TRACE("image " + std::to_string(k));
            const auto record = file.begin() + k * SHAPE_RECORD_BYTES;
            // Both sizes are stored less one, low byte first, so 27 columns read as 26. The shift
            // binds tighter than the bitwise or, so the expression needs no brackets.
            EXPECT_EQ(record[0] | record[1] << 8, 26);
            EXPECT_EQ(record[2] | record[3] << 8, c.height - 1);
            EXPECT_TRUE(std::all_of(record + std::ptrdiff_t(image_bytes),
                                    record + SHAPE_RECORD_BYTES, [](auto b) { return b == 0; }));
            // 27 pixels take four bytes a strip: the last five bits of each strip stay clear.
            for (std::size_t strip = 4; strip < image_bytes; strip += 4) {
                EXPECT_EQ(record[std::ptrdiff_t(strip + 3)] & 0x1F, 0) << "strip at " << strip;
            }
        }
    }
}

TEST(BuiltShapeFiles, HeadIsADarkShapeInAFrameThatKeepsTheObjectUnderIt) {
    // Drawn with AND over an object: the frame (all planes set) lets the object through and the
    // dark head stays on top of it.
    for (const AdapterCase& c : ADAPTER_CASES) {
        SCOPED_TRACE(c.name);
        const Bytes file = built_file(c);
        // The head is image 0, so the first SHAPE_BUFFER_BYTES of the file hold it, padding
        // included.
        const auto head =
            shapes::decode_image(Bytes(file.begin(), file.begin() + SHAPE_BUFFER_BYTES), c.adapter);
        ASSERT_TRUE(head);
        // AND with all planes set leaves the pixel beneath as it was, for example 5 & 15 = 5 on
        // EGA; CGA has one plane, so 1 does the same there.
        const std::uint8_t all_planes = c.adapter == shapes::Adapter::EGA ? 15 : 1;
        int dark = 0;
        for (int y = 0; y < head->height; ++y) {
            for (int x = 0; x < head->width; ++x) {
                // In 27 columns this is columns 0 to 2 and 24 to 26, plus the top and the bottom
                // row.
                const bool frame = x < 3 || x > 23 || y == 0 || y == head->height - 1;
                if (frame) {
                    EXPECT_EQ(head->at(x, y), all_planes) << "at " << x << "," << y;
                }
                dark += head->at(x, y) == 0 ? 1 : 0;
            }
        }
        // An image that was nothing but frame would pass the loop above, so a minimum of dark
        // pixels is asked for as well.
        EXPECT_GE(dark, 30);
    }
}

// Every test here runs in a directory of its own, as the game reads its files from the current
// one.
class ShapeFileTest : public test::GraphicsFixture {
  protected:
    // `adapter` and `profile` are globals that outlast the test, so they are saved here and put
    // back in TearDown. The base fixture is set up first and torn down last, which keeps its state
    // valid around everything done here.
    void SetUp() override {
        test::GraphicsFixture::SetUp();
        scratch_.emplace();
        saved_adapter_ = adapter;
        saved_profile_ = profile;
    }
    void TearDown() override {
        adapter = saved_adapter_;
        profile = saved_profile_;
        scratch_.reset();
        test::GraphicsFixture::TearDown();
    }

    // Loads with the adapter's graphics open; the exit status, or -1 when it returned.
    int load(const AdapterCase& c) {
        EXPECT_EQ(open(c.driver), grOk);
        // load_shape_file picks its file by this global, so it has to agree with the driver just
        // opened.
        adapter = c.adapter_flag;
        // The end of the program arrives here as an exception, which lets the test read the status
        // and go on.
        try {
            load_shape_file();
        } catch (const pc::ProgramExit& exit) {
            return exit.status;
        }
        return -1;
    }

    // Returns a copy, so that the contents after one load can be compared with those after the
    // next.
    static Bytes buffers() { return Bytes(std::begin(shape_buffers), std::end(shape_buffers)); }

    std::optional<ScratchDir> scratch_;

  private:
    std::int16_t saved_adapter_ = 0;
    DisplayProfile saved_profile_{};
};

TEST_F(ShapeFileTest, EverySourcePictureComesBackOnTheScreen) {
    for (const AdapterCase& c : ADAPTER_CASES) {
        SCOPED_TRACE(c.name);
        write_bytes(c.file, built_file(c));
        ASSERT_EQ(load(c), -1);
        const std::vector<shapes::Picture> sources = source_pictures(c);
        ASSERT_EQ(sources.size(), std::size_t(SHAPE_COUNT));
        for (int k = 0; k < SHAPE_COUNT; ++k) {
            SCOPED_TRACE("image " + std::to_string(k));
            // In memory the images lie SHAPE_BUFFER_BYTES apart, while in the file they lie
            // SHAPE_RECORD_BYTES apart; using one step for both would shift every image after the
            // first.
            ASSERT_EQ(shape_table[k].data(), shape_buffers + k * SHAPE_BUFFER_BYTES);
            ASSERT_EQ(shape_table[k].size(), std::size_t(SHAPE_BUFFER_BYTES));
            // All images are drawn at the same place. COPY_PUT replaces what is there, so nothing
            // of the image before shows through.
            putimage(0, 0, shape_table[k], COPY_PUT);
            EXPECT_EQ(pixels(0, 0, 26, c.height - 1), sources[std::size_t(k)].pixels);
        }
    }
}

TEST_F(ShapeFileTest, IgnoresTheLastByteOfEveryRecordAndAnyTail) {
    for (const AdapterCase& c : ADAPTER_CASES) {
        SCOPED_TRACE(c.name);
        Bytes file = built_file(c);
        write_bytes(c.file, file);
        ASSERT_EQ(load(c), -1);
        const Bytes plain = buffers();

        for (int k = 0; k < SHAPE_COUNT; ++k) {
            // SHAPE_BUFFER_BYTES is the offset of the first byte past the loaded part, which is
            // the last byte of the record.
            file[std::size_t(k * SHAPE_RECORD_BYTES + SHAPE_BUFFER_BYTES)] = 0xA5;
        }
        file.insert(file.end(), 300, 0x5A);
        write_bytes(c.file, file);
        // Without this the right bytes of the first load would still be there, and a second load
        // that did nothing would pass.
        std::fill(std::begin(shape_buffers), std::end(shape_buffers), 0);
        ASSERT_EQ(load(c), -1);
        EXPECT_EQ(buffers(), plain);
    }
}

TEST_F(ShapeFileTest, OpensOnlyTheFileOfTheAdapterInUse) {
    // Both files present: each adapter gets its own images.
    for (const AdapterCase& c : ADAPTER_CASES) {
        write_bytes(c.file, built_file(c));
    }
    for (const AdapterCase& c : ADAPTER_CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(load(c), -1);
        const Bytes file = built_file(c);
        for (int k = 0; k < SHAPE_COUNT; ++k) {
            EXPECT_TRUE(std::equal(shape_table[k].begin(), shape_table[k].end(),
                                   file.begin() + k * SHAPE_RECORD_BYTES))
                << "image " << k;
        }
    }
    // Only the other adapter's file present: the game does not fall back on it.
    for (const AdapterCase& c : ADAPTER_CASES) {
        SCOPED_TRACE(c.name);
        for (const AdapterCase& other : ADAPTER_CASES) {
            // Removing a name that does not exist is no error, so the first turn needs no special
            // case.
            fs::remove(other.file);
            // Comparing addresses works because both loops take references into the same array.
            if (&other != &c) {
                write_bytes(other.file, built_file(other));
            }
        }
        // load opens graphics before it reads the file, so text mode afterwards shows that the
        // failure path left graphics for its message.
        EXPECT_EQ(load(c), 3);
        EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT) << "the message stands on the text screen";
    }
}

TEST_F(ShapeFileTest, ANameThatIsNoRegularFileCountsAsMissing) {
    for (const AdapterCase& c : ADAPTER_CASES) {
        for (const char* what : {"a FIFO", "a directory"}) {
            SCOPED_TRACE(std::string(c.name) + ": " + what);
            fs::remove_all(c.file);
            // The conversion to std::string compares the characters; == on two char pointers would
            // compare addresses.
            if (what == std::string("a FIFO"))
                ASSERT_EQ(::mkfifo(c.file, 0644), 0);
            else
                fs::create_directory(c.file);
            // Opening a FIFO for reading normally blocks until a writer comes, so a load that did
            // so would hang the test. stop() then tells whether the load had been waiting.
            FifoUnblocker unblocker(c.file);
            EXPECT_EQ(load(c), 3);
            EXPECT_FALSE(unblocker.stop()) << "the load waited for a writer";
            fs::remove_all(c.file);
        }
    }
}

struct FailureCase {
    const char* name;
    std::vector<std::string> words;
    std::map<std::string, std::string> files;
    std::string message;
};

TEST(ShapeFileThroughTheSimulator, MissingOrShortFileEndsTheProgramWithStatusThree) {
    // Cuts a single byte off the 7560. A load ignores what the last byte of a record holds, yet
    // the file counts as incomplete without it.
    const std::string short_ega = as_text(built_file(ADAPTER_CASES[0])).substr(0, 7559);
    const std::string cga = as_text(built_file(ADAPTER_CASES[1]));
    const FailureCase cases[] = {
        {"no EGA file", {"EGA"}, {}, "Can't locate Shape File: Kelvox.EGA"},
        {"no CGA file", {"CGA"}, {}, "Can't locate Shape File: Kelvox.CGA"},
        {"only the CGA file, on EGA",
         {"EGA"},
         {{"kelvox.cga", cga}},
         "Can't locate Shape File: Kelvox.EGA"},
        {"EGA file one byte short",
         {"EGA"},
         {{"kelvox.ega", short_ega}},
         "Shape File Kelvox.EGA is incomplete"},
        {"empty CGA file", {"CGA"}, {{"kelvox.cga", ""}}, "Shape File Kelvox.CGA is incomplete"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With copy_shapes off the run finds only the shape files its case lists.
        const simtest::SimRun run = simtest::run_sim(
            {.script = "", .words = c.words, .copy_shapes = false, .files = c.files});
        EXPECT_EQ(run.status, 3);
        // The entire output is compared, so anything printed before or after the message, even a
        // line end, fails.
        EXPECT_EQ(run.out, c.message);
    }
}

} // namespace
