/*
 * Puts the emulated PC and the game's globals into a known state, and turns what the game draws
 * and plays back into plain numbers. start resets the machine, picks adapter and profile, opens
 * graphics mode and then loads the coded shapes, whose layout and height depend on that adapter
 * and profile. image_at later reads a code back from the active page. tones_hz and heard round
 * through the same divisor arithmetic, so recorded and requested tones can be compared exactly.
 */
#include "support/game_fixture.h"

#include <cmath>
#include <cstring>

#include "base/board.h"
#include "base/globals.h"
#include "files/shape_file.h"
#include "platform/gameport.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shape_format.h"

namespace gametest {

namespace {

constexpr int CODE_BITS = 5;
constexpr int IMAGE_WIDTH = CELL_WIDTH;

// Row 0 holds k + 1 with the lowest bit leftmost: k = 4 gives 5, so pixels 0 and 2 are bright.
// Five bits hold codes up to 31, so k must stay at 30 or below.
void make_coded_image(int k, std::uint8_t* image) {
    const bool cga = adapter == 1;
    const int height = profile.cell_height;
    const std::uint8_t bright = cga ? 1 : 15;
    shapes::Picture picture{IMAGE_WIDTH, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < IMAGE_WIDTH; ++x) {
            if (y == 0)
                picture.pixels.push_back(x < CODE_BITS && ((k + 1) >> x & 1) ? bright : 0);
            else
                picture.pixels.push_back(
                    std::uint8_t(cga ? ((x + y + k) % 3 == 0 ? 1 : 0) : (k & 15)));
        }
    const std::vector<std::uint8_t> bytes =
        shapes::encode_image(picture, cga ? shapes::Adapter::CGA : shapes::Adapter::EGA);
    // Clearing the whole slot keeps bytes of a longer earlier image from staying behind the new
    // one. The encoded image must fit in SHAPE_BUFFER_BYTES.
    std::memset(image, 0, SHAPE_BUFFER_BYTES);
    std::memcpy(image, bytes.data(), bytes.size());
}

} // namespace

std::vector<int> tones_hz(const std::vector<pc::SpeakerEvent>& events) {
    std::vector<int> tones;
    for (const pc::SpeakerEvent& event : events)
        if (event.on)
            tones.push_back(int(std::lround(pc::pit_frequency_hz(event.pit_divisor))));
    return tones;
}

// The divisor is cut to a whole 16-bit number, so a tone can differ slightly from its request; hz
// must be above zero.
std::vector<int> heard(const std::vector<int>& requested_hz) {
    std::vector<int> tones;
    for (const int hz : requested_hz)
        tones.push_back(
            int(std::lround(pc::pit_frequency_hz(std::uint16_t(pc::PIT_HZ / unsigned(hz))))));
    return tones;
}

void load_coded_shapes() {
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        std::uint8_t* buffer = shape_buffers + k * SHAPE_BUFFER_BYTES;
        shape_table[k] = std::span<const std::uint8_t>(buffer, SHAPE_BUFFER_BYTES);
        make_coded_image(k, buffer);
    }
}

// Bright pixels 0 and 2 give 1 + 4 = 5, so image 4; no bright pixel gives code 0 and so -1.
int image_at(int col, int row) {
    const int bright = adapter == 1 ? 1 : 15;
    int code = 0;
    for (int bit = 0; bit < CODE_BITS; ++bit)
        if (pc::page_pixel(pc::active_page(), cell_x(col) + bit, cell_y(row)) == bright)
            code |= 1 << bit;
    return code - 1;
}

void fill_board(std::int8_t kind) {
    for (int row = 0; row < profile.board_rows; ++row)
        for (int col = 0; col < BOARD_COLS; ++col)
            board.at(col, row) = kind;
}

void GameTest::start(Display display) {
    test::reset_emulated_pc(&backend_);
    backend_.time_limit_ns = GAME_TIME_LIMIT_NS;
    const bool cga = display == Display::CGA;
    adapter = cga ? 1 : 0;
    profile = cga ? CGA_PROFILE : EGA_PROFILE;
    sound_on = 1;
    keyboard_mode = 1;
    idle_counter = 0;
    int driver = registerbgidriver(profile.graph_driver);
    int mode = profile.graph_mode;
    initgraph(&driver, &mode, "");
    // A failed assertion returns from start here, leaving shapes, game state and board as they
    // were.
    ASSERT_EQ(graphresult(), grOk);
    setgraphmode(profile.graph_mode);
    load_coded_shapes();
    game = GameState{};
    fill_board(EMPTY_SPACE);
    // Drops speaker events recorded during setup, so a test sees just its own.
    backend_.speaker.clear();
}

void GameTest::TearDown() {
    backend_.on_wait = nullptr;
    pc::install_backend(nullptr);
}

double GameTest::elapsed_ms_since(pc::Nanoseconds start) const {
    return double(pc::now_ns() - start) / double(pc::NS_PER_MS);
}

} // namespace gametest
