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

namespace gametest {

namespace {

constexpr int CODE_BITS = 5;
constexpr int IMAGE_WIDTH = CELL_WIDTH;
constexpr int STRIP_BYTES = (IMAGE_WIDTH + 7) / 8;

void set_pixel(std::uint8_t* image, int planes, int x, int y, int colour) {
    std::uint8_t* row = image + 4 + y * STRIP_BYTES * planes;
    for (int p = 0; p < planes; ++p) {
        // Strips run from the highest plane down to plane 0.
        const int plane = planes - 1 - p;
        if ((colour >> plane) & 1)
            row[p * STRIP_BYTES + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
}

void make_coded_image(int k, std::uint8_t* image) {
    const bool cga = adapter == 1;
    const int planes = cga ? 1 : 4;
    const int height = profile.cell_height;
    std::memset(image, 0, SHAPE_BUFFER_BYTES);
    image[0] = std::uint8_t(IMAGE_WIDTH - 1);
    image[2] = std::uint8_t(height - 1);
    const int bright = cga ? 1 : 15;
    for (int bit = 0; bit < CODE_BITS; ++bit)
        if (((k + 1) >> bit) & 1)
            set_pixel(image, planes, bit, 0, bright);
    for (int y = 1; y < height; ++y)
        for (int x = 0; x < IMAGE_WIDTH; ++x) {
            const int colour = cga ? ((x + y + k) % 3 == 0 ? 1 : 0) : (k & 15);
            set_pixel(image, planes, x, y, colour);
        }
}

} // namespace

void RecordingBackend::wait_until(pc::Nanoseconds deadline) {
    if (deadline > limit_ns)
        throw pc::ProgramExit{-1};
    if (on_wait)
        on_wait(deadline);
    pc::advance_clock_to(deadline);
}

std::vector<int> tones_hz(const std::vector<pc::SpeakerEvent>& events) {
    std::vector<int> tones;
    for (const pc::SpeakerEvent& event : events)
        if (event.on)
            tones.push_back(int(std::lround(pc::pit_frequency_hz(event.pit_divisor))));
    return tones;
}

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
        ShapeTable[k] = std::span<const std::uint8_t>(buffer, SHAPE_BUFFER_BYTES);
        make_coded_image(k, buffer);
    }
}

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
    pc::install_backend(&backend_);
    pc::reset_clock();
    pc::reset_keyboard();
    pc::reset_speaker();
    pc::reset_gameport();
    pc::reset_graphics();
    pc::reset_text_screen();
    const bool cga = display == Display::CGA;
    adapter = cga ? 1 : 0;
    profile = cga ? CGA_PROFILE : EGA_PROFILE;
    sound_on = 1;
    keyboard_mode = 1;
    idle_counter = 0;
    int driver = registerbgidriver(profile.graph_driver);
    int mode = profile.graph_mode;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    setgraphmode(profile.graph_mode);
    load_coded_shapes();
    game = GameState{};
    fill_board(EMPTY_SPACE);
    backend_.events.clear();
}

void GameTest::TearDown() {
    backend_.on_wait = nullptr;
    pc::install_backend(nullptr);
}

double GameTest::elapsed_ms_since(pc::Nanoseconds start) const {
    return double(pc::now_ns() - start) / double(pc::NS_PER_MS);
}

} // namespace gametest
