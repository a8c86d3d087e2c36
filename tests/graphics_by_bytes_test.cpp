// The library's drawing by bytes against the same drawing one pixel at a time: every shape
// image at every cell and off the board, every putimage op, bars, lines, outlines, pixels and
// text, on both adapters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/board.h"
#include "base/globals.h"
#include "base/shapes.h"
#include "platform/graphics.h"
#include "support/graphics_fixture.h"
#include "support/pixel_reference.h"

namespace {

namespace fs = std::filesystem;
using test::FillRows;
using test::PixelPage;

// Repeats a drawing call on a plain pixel-by-pixel reference and compares the two results over
// whole pages, so a library that writes several pixels at a time can be trusted no further than
// the simple version agrees. A test opens an adapter through the fixture's start, which paints the
// same scattered picture on both sides, then draws on both and compares. Pages are not cleared
// between cases, so each case works on what the earlier ones left, and both sides must get the
// same calls in the same order. The first mismatch ends the test, because everything drawn after
// it would differ too.
struct Adapter {
    const char* name;
    int driver;
    const char* shape_file;
    DisplayProfile profile;
    int pages;
};

const Adapter ADAPTERS[] = {
    {"EGA", EGA, "kelvox.ega", EGA_PROFILE, 2},
    {"CGA", CGA, "kelvox.cga", CGA_PROFILE, 1},
};

struct Op {
    const char* name;
    int op;
};

const Op OPS[] = {
    {"COPY_PUT", COPY_PUT}, {"XOR_PUT", XOR_PUT}, {"OR_PUT", OR_PUT},
    {"AND_PUT", AND_PUT},   {"NOT_PUT", NOT_PUT},
};

// Reads the whole file and cuts it into records, keeping the first SHAPE_BUFFER_BYTES of each. A
// file that can't be opened reads as empty and gives no images; the first test's count check
// reports that.
std::vector<std::vector<std::uint8_t>> shape_images(const Adapter& adapter) {
    std::ifstream in(fs::path(KELVOX_DATA_DIR) / adapter.shape_file, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::vector<std::uint8_t>> images;
    // Comparing the end of record k with the file size takes whole records only: a shorter tail is
    // dropped, not read past.
    for (std::size_t k = 0; (k + 1) * SHAPE_RECORD_BYTES <= file.size(); ++k) {
        const auto record = file.begin() + std::ptrdiff_t(k * SHAPE_RECORD_BYTES);
        images.emplace_back(record, record + SHAPE_BUFFER_BYTES);
    }
    return images;
}

// Scattered colours, the same for every run.
std::uint8_t scatter(int x, int y, int salt) {
    // The arithmetic is unsigned so that negative coordinates and overflowing products wrap in a
    // defined way and give the same colours on each run.
    unsigned v = unsigned(x) * 73856093U ^ unsigned(y) * 19349663U ^ unsigned(salt) * 83492791U;
    v ^= v >> 13;
    // The multiplication binds tighter than the shift, so the result is the top byte of the 32-bit
    // product, 0 to 255.
    return std::uint8_t(v * 2654435761U >> 24);
}

// What a page holds after a pixel is drawn in this colour. CGA keeps one bit, set for any colour
// but 0; EGA keeps the low four bits. Colour 16 thus becomes 1 on CGA but 0 on EGA.
std::uint8_t pixel_value(const Adapter& adapter, int colour) {
    if (adapter.driver == CGA)
        return colour != 0 ? 1 : 0;
    return std::uint8_t(colour & 0x0F);
}

// Keeps one reference page for each library page under test. Call start before anything else,
// choose pages with use_page, and send each drawing call to the library and to ref() before asking
// same_pages.
class GraphicsByBytes : public test::GraphicsFixture {
  protected:
    // Opens the adapter's mode and gives the library's pages and the reference the same
    // scattered picture.
    void start(const Adapter& adapter) {
        ASSERT_EQ(open(adapter.driver), grOk);
        // One test opens both adapters in turn on the same fixture object, so the pages of the
        // previous mode must go before the new ones are added.
        reference_.clear();
        for (int page = 0; page < adapter.pages; ++page) {
            reference_.emplace_back(adapter.driver == CGA);
            setactivepage(page);
            PixelPage& ref = reference_.back();
            for (int y = 0; y < ref.height(); ++y) {
                for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                    // The page number salts the colours, so the pages start out different and a
                    // drawing that lands on the wrong page shows up.
                    const std::uint8_t colour = scatter(x, y, page);
                    // The library gets the full 8-bit value while the reference gets the reduced
                    // one, so the library's own cutting of colours is compared as well.
                    putpixel(x, y, colour);
                    ref.plot(x, y, pixel_value(adapter, colour));
                }
            }
        }
        // The loop leaves the last page active; this brings the library and page_ back to the same
        // page.
        use_page(0);
    }

    // Moves the library's active page and the page behind ref() together. Calling setactivepage
    // alone would send the two drawings to different pages.
    void use_page(int page) {
        setactivepage(page);
        page_ = page;
    }
    PixelPage& ref() { return reference_[std::size_t(page_)]; }

    // Every page of the library equals its reference; the first difference otherwise.
    ::testing::AssertionResult same_pages() const {
        std::array<std::uint8_t, pc::SCREEN_WIDTH> row{};
        // All pages are compared, not just the one drawn on, so a stray write to the other page is
        // found too.
        for (std::size_t page = 0; page < reference_.size(); ++page) {
            const PixelPage& ref = reference_[page];
            for (int y = 0; y < ref.height(); ++y) {
                pc::page_row(int(page), y, row);
                if (std::equal(row.begin(), row.end(), ref.row(y)))
                    continue;
                int x = 0;
                // Needs no bound: std::equal has just found the row different, so a mismatch lies
                // before its end.
                while (row[std::size_t(x)] == ref.at(x, y))
                    ++x;
                // The values are cast to int because a std::uint8_t would be printed as a
                // character.
                return ::testing::AssertionFailure()
                       << "page " << page << " x " << x << " y " << y << ": "
                       << int(row[std::size_t(x)]) << ", by pixels " << int(ref.at(x, y));
            }
        }
        return ::testing::AssertionSuccess();
    }

    // page_pixel reads what page_row does, everywhere.
    static ::testing::AssertionResult pixels_read_as_rows() {
        std::array<std::uint8_t, pc::SCREEN_WIDTH> row{};
        // Walks pc::EGA_PAGES pages even with CGA open, where just one page has a reference. That
        // works because two ways of reading the library are compared here and no reference is
        // involved.
        for (int page = 0; page < pc::EGA_PAGES; ++page) {
            for (int y = 0; y < pc::graphics_height(); ++y) {
                pc::page_row(page, y, row);
                for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                    if (pc::page_pixel(page, x, y) != row[std::size_t(x)])
                        return ::testing::AssertionFailure()
                               << "page " << page << " x " << x << " y " << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Both sides read the same buffer, so a test may change or shorten it between calls. The
    // library draws on its active page and the reference on page_, which use_page keeps equal.
    void put_both(int left, int top, std::span<const std::uint8_t> image, int op) {
        putimage(left, top, image, op);
        ref().put_image(left, top, image, op);
    }

  private:
    // Indexed by page number; start fills it, and ref() may be used only after that.
    std::vector<PixelPage> reference_;
    int page_ = 0;
};

TEST_F(GraphicsByBytes, EveryShapeImageAtEveryCellAndOffTheBoardInEveryOp) {
    for (const Adapter& adapter : ADAPTERS) {
        const auto images = shape_images(adapter);
        ASSERT_EQ(images.size(), std::size_t(SHAPE_COUNT)) << adapter.name;
        start(adapter);
        const int height = adapter.profile.cell_height;
        const int screen = pc::graphics_height();
        // Every place in a byte, both edges crossed by a part or the whole, and far away.
        const int xs[] = {-5000, -27, -26, -20, -9,  -8,  -7,  -1,  0,   1,   3,
                          7,     612, 613, 614, 619, 620, 632, 633, 639, 640, 5000};
        // For an image as tall as a cell, -height is just off the top and 1 - height shows its
        // last row. At the bottom, screen - 1 shows its first row and screen nothing.
        const int ys[] = {-9000, -height,         1 - height, -5,         -1,     0,
                          1,     screen - height, screen - 5, screen - 1, screen, 9000};
        for (std::size_t k = 0; k < images.size(); ++k) {
            for (std::size_t o = 0; o < std::size(OPS); ++o) {
                const Op& op = OPS[o];
                const std::string label =
                    std::string(adapter.name) + " image " + std::to_string(k) + " " + op.name;
                // With two pages the drawing alternates: image 0 copies on page 0 and XORs on page
                // 1, image 1 the other way round. Over the images each op therefore meets both
                // pages; with one page the remainder is 0.
                use_page(int(k + o) % adapter.pages);
                for (int row = 0; row < adapter.profile.board_rows; ++row) {
                    for (int col = 0; col < BOARD_COLS; ++col) {
                        put_both(BOARD_LEFT + col * CELL_WIDTH,
                                 adapter.profile.board_top + row * height, images[k], op.op);
                    }
                }
                // Compared once after the whole board, as a comparison reads every pixel of every
                // page. A failure names the image and op and the first differing pixel, from which
                // the cell can be worked out.
                ASSERT_TRUE(same_pages()) << label << " at the cells";
                for (int x : xs) {
                    for (int y : ys)
                        put_both(x, y, images[k], op.op);
                }
                // The 22 by 12 places overlap one another, so an op such as XOR works on the
                // results of earlier placements, and the order of the loops is part of the
                // expected picture.
                ASSERT_TRUE(same_pages()) << label << " off the board";
            }
        }
        EXPECT_TRUE(pixels_read_as_rows()) << adapter.name;
    }
}

TEST_F(GraphicsByBytes, ImageCopiesAsPutimageCallsFromLeftToRight) {
    struct Run {
        int left;
        int top_offset; // from the board's top
        int count;
        int extra_step; // step less the image's width; below 0 the copies overlap
        // Bit c stands for copy c, counted from the left. The default sets all bits, so that
        // run.count alone decides how many copies are drawn.
        std::uint64_t mask = ~std::uint64_t{0}; // of the copies, those drawn
    };
    const Run runs[] = {
        {BOARD_LEFT, 0, BOARD_COLS, 0},
        {BOARD_LEFT + 5 * CELL_WIDTH, 17, 7, 0},
        {BOARD_LEFT, 40, 1, 0},
        {-40, 60, 5, 0},
        {600, 80, 4, 0},
        {-1000, 90, 64, 0},
        {3, -30, 30, 0},
        {0, 1000, 30, 0},
        {BOARD_LEFT, 100, BOARD_COLS, 3},
        {-5, 120, 40, 9},
        {BOARD_LEFT, 140, BOARD_COLS, -1},
        {7, 160, 3, -20},
        // Scattered copies, as a wipe asks for them: each plane's row is copied whole, masked.
        {BOARD_LEFT, 60, BOARD_COLS, 0, 0x5A5A5A},
        {BOARD_LEFT, 110, BOARD_COLS, 0, 0x400001},
        {-30, 130, 40, 0, 0x80'0000'0001},
        {BOARD_LEFT + 1, 150, BOARD_COLS, 5, 0x10},
    };
    for (const Adapter& adapter : ADAPTERS) {
        auto images = shape_images(adapter);
        start(adapter);
        const int screen = pc::graphics_height();
        for (std::size_t k : {std::size_t(EMPTY_SPACE), std::size_t(BARREN_AREA), std::size_t(0)}) {
            std::vector<std::uint8_t>& image = images[k];
            // The image begins with a little-endian 16-bit word holding the width less 1: bytes 26
            // and 0 give 27.
            const int width = int(image[0] | image[1] << 8) + 1;
            for (const Run& run : runs) {
                // An offset of 1000 or more is a marker, not a distance: it puts the run three
                // rows above the screen's end on either adapter, so the images are cut at the
                // bottom.
                const int top = run.top_offset >= 1000 ? screen - 3
                                                       : adapter.profile.board_top + run.top_offset;
                // An extra step of -20 on a 27-pixel image gives a step of 7. Copies from 7 then
                // start at 7, 14 and 21, and each covers all but the first 7 columns of the one
                // before, so the order of drawing is visible.
                const int step = width + run.extra_step;
                use_page(int(k) % adapter.pages);
                // A count of 5 gives 0x1F. Shifting a 64-bit value by 64 is undefined, so a count
                // of 64 takes all ones directly.
                const std::uint64_t which =
                    run.count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << run.count) - 1;
                pc::put_image_copies(run.left, top, image, step, which & run.mask);
                for (int c = 0; c < std::min(run.count, 64); ++c) {
                    // The reference skips the copies whose bit is clear but still counts them in
                    // c, so the gaps keep their places.
                    if (((run.mask >> c) & 1U) != 0)
                        ref().put_image(run.left + c * step, top, image, COPY_PUT);
                }
                ASSERT_TRUE(same_pages())
                    << adapter.name << " image " << k << " run of " << run.count << " from "
                    << run.left << "," << top << " step " << step;
            }
            // The same buffer with other bytes is composed again.
            for (std::size_t b = 4; b < image.size(); ++b)
                image[b] = std::uint8_t(image[b] ^ scatter(int(b), 0, int(k)));
            // The bytes were changed from the fifth on, so the header and width still hold. A
            // library that recognised an image by its buffer's address alone would draw the old
            // picture here.
            pc::put_image_copies(BOARD_LEFT, adapter.profile.board_top, image, width,
                                 (std::uint64_t{1} << BOARD_COLS) - 1);
            for (int c = 0; c < BOARD_COLS; ++c)
                ref().put_image(BOARD_LEFT + c * width, adapter.profile.board_top, image, COPY_PUT);
            ASSERT_TRUE(same_pages()) << adapter.name << " image " << k << " changed";
        }
    }
}

TEST_F(GraphicsByBytes, ImagesDrawnAgainAfterTheirBytesChange) {
    for (const Adapter& adapter : ADAPTERS) {
        auto images = shape_images(adapter);
        start(adapter);
        std::vector<std::uint8_t>& image = images[std::size_t(PIGMAN)];
        const int top = adapter.profile.board_top;
        // Round 0 draws the image as loaded, round 1 the same size with changed bytes, and round 2
        // changed again and 7 bytes short, since the cut is made at the end of round 1.
        for (int round = 0; round < 3; ++round) {
            // Every place in a byte, then the same buffer with other bytes, then shorter.
            for (int x = 0; x < 8; ++x)
                put_both(100 + x + 32 * x, top, image, COPY_PUT);
            // The eight copies stand 33 pixels apart from 100 on, so their left edges fall at
            // places 4, 5, 6, 7, 0, 1, 2 and 3 within a byte.
            ASSERT_TRUE(same_pages()) << adapter.name << " round " << round;
            for (std::size_t b = 4; b < image.size(); ++b)
                image[b] = std::uint8_t(image[b] ^ scatter(int(b), round, 1));
            if (round == 1)
                image.resize(image.size() - 7);
        }
        // Another image in the same buffer: wider, then taller.
        const int colour_count = adapter.driver == CGA ? 2 : 16;
        // The second size keeps the width and changes just the height, so a library that compared
        // widths alone would miss the change.
        for (const auto& [width, height] : {std::pair{40, 17}, std::pair{40, 30}}) {
            std::vector<std::uint8_t> colours;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    colours.push_back(std::uint8_t(scatter(x, y, width) % colour_count));
            }
            const int planes = adapter.driver == CGA ? 1 : 4;
            const std::vector<std::uint8_t> other =
                test::make_image(width, height, planes, colours);
            // Replaces header, bytes and length together, which also ends the shortening made in
            // the rounds above.
            image.assign(other.begin(), other.end());
            for (int x = 0; x < 8; ++x)
                put_both(100 + x + 48 * x, top + 40, image, COPY_PUT);
            ASSERT_TRUE(same_pages()) << adapter.name << " " << width << "x" << height;
        }
    }
}

TEST_F(GraphicsByBytes, ImagesOfAnyWidthAndShortBuffers) {
    struct Case {
        int width;
        int height;
        int left;
        int top;
        std::size_t cut; // bytes taken off the buffer's end
    };
    // The sizes sit around byte edges: 57 pixels from 7 end exactly at a byte's end, 58 run one
    // pixel into the next. The 641-pixel image at -1 loses its first column and fills the row to
    // 639.
    const Case cases[] = {
        {1, 1, 0, 0, 0},     {1, 3, 639, 5, 0},    {8, 2, 8, 8, 0},       {9, 4, 15, 3, 0},
        {56, 5, 1, 1, 0},    {57, 5, 7, 2, 0},     {58, 5, 7, 2, 0},      {64, 6, 3, 9, 0},
        {65, 6, -1, 9, 0},   {100, 7, -13, 20, 0}, {100, 7, 590, 30, 0},  {333, 9, 301, 40, 0},
        {640, 3, 0, 100, 0}, {641, 3, -1, 110, 0}, {700, 4, -30, 120, 0}, {1300, 2, -600, 130, 0},
        {27, 17, 40, 50, 5}, {80, 10, 50, 60, 1},  {80, 10, 50, 60, 200},
    };
    for (const Adapter& adapter : ADAPTERS) {
        start(adapter);
        const int planes = adapter.driver == CGA ? 1 : 4;
        for (const Case& c : cases) {
            std::vector<std::uint8_t> colours;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x)
                    colours.push_back(std::uint8_t(scatter(x, y, c.width) & ((1 << planes) - 1)));
            }
            std::vector<std::uint8_t> image = test::make_image(c.width, c.height, planes, colours);
            // The min keeps the four header bytes. Taking 200 bytes from the 80x10 image leaves
            // rows on EGA, whose four planes need 400, but just the header on CGA, whose one plane
            // needs 100.
            image.resize(image.size() - std::min(c.cut, image.size() - 4));
            // The ops run in the order of OPS on the same spot. With a whole buffer, COPY leaves
            // the image, XOR turns it to 0, OR brings it back, AND keeps it and NOT writes its
            // inverse.
            for (const Op& op : OPS) {
                put_both(c.left, c.top, image, op.op);
                ASSERT_TRUE(same_pages())
                    << adapter.name << " " << c.width << "x" << c.height << " at " << c.left << ","
                    << c.top << " less " << c.cut << " bytes, " << op.name;
            }
        }
    }
}

// A library fill style beside the eight pattern rows the reference fills with. The rows are
// written out here instead of being taken from the library, so the library's own patterns are
// checked against them.
struct Pattern {
    int style;
    FillRows rows;
};
const Pattern PATTERNS[] = {
    {SOLID_FILL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {EMPTY_FILL, {0, 0, 0, 0, 0, 0, 0, 0}},
    {HATCH_FILL, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {CLOSE_DOT_FILL, {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}},
};

TEST_F(GraphicsByBytes, BarsInEveryPatternClippedAtTheEdges) {
    struct Rect {
        int left, top, right, bottom;
    };
    // Among these are a rectangle with its corners swapped, one that is exactly one byte wide (8
    // to 15), one with a single pixel in each of two bytes (63 to 64), and some wholly off the
    // screen. Row 349 is the last on EGA but lies below CGA's 200 rows.
    const Rect rects[] = {
        {0, 0, 0, 0},          {3, 4, 3, 9},      {7, 1, 8, 2},         {9, 5, 35, 21},
        {40, 30, 16, 10},      {-20, -5, 5, 3},   {630, 340, 700, 400}, {0, 0, 639, 349},
        {-9000, 10, 9000, 11}, {641, 0, 700, 10}, {-10, 0, -1, 10},     {8, 8, 15, 15},
        {17, 100, 118, 100},   {5, 50, 76, 52},   {63, 60, 64, 61},     {1, 70, 71, 71},
        {56, 80, 127, 82},     {7, 90, 640, 91},
    };
    for (const Adapter& adapter : ADAPTERS) {
        start(adapter);
        for (const Pattern& pattern : PATTERNS) {
            for (int colour : {0, 1, 5, 10, 15}) {
                for (const Rect& r : rects) {
                    setfillstyle(pattern.style, colour);
                    bar(r.left, r.top, r.right, r.bottom);
                    // The reference's fill takes the colour as given, unlike plot, which needs the
                    // result of pixel_value.
                    ref().fill(r.left, r.top, r.right, r.bottom, pattern.rows, colour);
                    ASSERT_TRUE(same_pages())
                        << adapter.name << " style " << pattern.style << " colour " << colour
                        << " bar " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
                }
            }
        }
    }
}

TEST_F(GraphicsByBytes, LinesAndPixelsClippedAtTheEdges) {
    struct Line {
        int x1, y1, x2, y2;
    };
    // The slope from 0,0 to 100,37 is also drawn backwards, because the direction may decide which
    // pixel is taken where the line passes between two.
    const Line lines[] = {
        // Rows: within a byte, across bytes from every place in one, either way, clipped, off.
        {3, 2, 3, 2},
        {1, 3, 6, 3},
        {7, 4, 8, 4},
        {9, 5, 630, 5},
        {630, 6, 9, 6},
        {0, 7, 639, 7},
        {-50, 8, 12, 8},
        {600, 9, 9000, 9},
        {-9000, 10, 9000, 10},
        {-9, 11, -1, 11},
        {640, 12, 700, 12},
        {5, -1, 60, -1},
        {5, 349, 60, 349},
        {5, 199, 60, 199},
        {5, 350, 60, 350},
        {56, 13, 127, 13},
        // Columns.
        {0, 0, 0, 349},
        {639, 349, 639, 0},
        {8, 20, 8, 30},
        {15, -40, 15, 40},
        {17, 300, 17, 9000},
        {-1, 0, -1, 10},
        {640, 0, 640, 10},
        {31, 190, 31, 205},
        // Slopes: 45 degrees as bar3d's sides, shallow, steep, clipped at every edge.
        {630, 345, 635, 340},
        {14, 335, 9, 340},
        {0, 0, 100, 37},
        {100, 37, 0, 0},
        {3, 1, 40, 150},
        {-20, -20, 20, 20},
        {620, 330, 660, 370},
        {-30, 100, 30, 90},
        {700, 10, 600, 20},
        {200, -5, 205, 400},
    };
    for (const Adapter& adapter : ADAPTERS) {
        start(adapter);
        for (int colour : {0, 1, 5, 10, 15}) {
            setcolor(colour);
            for (const Line& l : lines) {
                line(l.x1, l.y1, l.x2, l.y2);
                ref().line(l.x1, l.y1, l.x2, l.y2, colour);
                ASSERT_TRUE(same_pages()) << adapter.name << " colour " << colour << " line "
                                          << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
            }
            // The first end of each line serves as a pixel position. Some, such as -50,8 and
            // 5,350, are off the screen and must change nothing.
            for (const Line& l : lines) {
                putpixel(l.x1, l.y1, colour);
                ref().plot(l.x1, l.y1, pixel_value(adapter, colour));
            }
            ASSERT_TRUE(same_pages()) << adapter.name << " colour " << colour << " pixels";
        }
    }
}

TEST_F(GraphicsByBytes, RectanglesAndBar3dOutlinesInEveryPattern) {
    struct Block {
        int left, top, right, bottom, depth;
        bool topflag;
    };
    const Block blocks[] = {
        {9, 335, 630, 345, 5, true},    {9, 335, 9, 345, 5, true},
        {9, 191, 400, 197, 5, true},    {256, 150, 368, 180, 12, true},
        {256, 72, 368, 103, 12, false}, {3, 3, 3, 3, 0, false},
        {40, 30, 16, 10, 3, true},      {-20, -5, 5, 3, 4, true},
        {630, 340, 700, 400, 9, true},  {0, 0, 639, 349, 0, false},
        {1, 7, 638, 8, 1, true},        {100, 100, 120, 101, 30, true},
    };
    for (const Adapter& adapter : ADAPTERS) {
        start(adapter);
        for (const Pattern& pattern : PATTERNS) {
            for (int colour : {0, 1, 6, 14}) {
                // Gives 15, 14, 9 and 1 for the four colours, so the filling never has the
                // outline's number. On CGA, 1 and 14 both become 1 and look alike.
                const int fill_colour = 15 - colour;
                for (const Block& b : blocks) {
                    setcolor(colour);
                    rectangle(b.left, b.top, b.right, b.bottom);
                    ref().rectangle(b.left, b.top, b.right, b.bottom, colour);
                    // Checked before bar3d draws over the same corners, so that a wrong rectangle
                    // isn't hidden or blamed on the bar.
                    ASSERT_TRUE(same_pages()) << adapter.name << " rectangle " << b.left << ","
                                              << b.top << " colour " << colour;
                    // Sets the front's filling only; the outline still uses the colour given to
                    // setcolor before the rectangle.
                    setfillstyle(pattern.style, fill_colour);
                    bar3d(b.left, b.top, b.right, b.bottom, b.depth, b.topflag ? 1 : 0);
                    ref().bar3d(b.left, b.top, b.right, b.bottom, b.depth, b.topflag, pattern.rows,
                                fill_colour, colour);
                    ASSERT_TRUE(same_pages())
                        << adapter.name << " style " << pattern.style << " colour " << colour
                        << " bar3d " << b.left << "," << b.top << " " << b.right << "," << b.bottom
                        << " depth " << b.depth;
                }
            }
        }
    }
}

TEST_F(GraphicsByBytes, TextInEverySizeClippedAtTheEdges) {
    struct Place {
        int x, y;
    };
    // At size 1 the 15 characters are 120 pixels wide, so from -100 the last 20 pixels stay
    // visible, beginning in the middle of a character. At size 13 a character is 104 pixels wide
    // and the text runs off the right edge as well.
    const Place places[] = {{0, 0},    {3, 5},   {-13, 10}, {-100, 40},
                            {601, 60}, {5, 340}, {9, -7},   {7, 196}};
    // The last two codes are above 127 and negative where char is signed, so they show whether the
    // glyph is looked up by the unsigned value.
    const char* text = "Kelvox 0123 \x01\xdb\xff";
    for (const Adapter& adapter : ADAPTERS) {
        start(adapter);
        for (int size = 1; size <= 13; ++size) {
            for (int colour : {0, 1, 6, 9, 15}) {
                for (const Place& p : places) {
                    settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
                    setcolor(colour);
                    outtextxy(p.x, p.y, text);
                    ref().text(p.x, p.y, text, size, colour);
                    ASSERT_TRUE(same_pages()) << adapter.name << " size " << size << " colour "
                                              << colour << " at " << p.x << "," << p.y;
                }
            }
        }
    }
}

} // namespace
