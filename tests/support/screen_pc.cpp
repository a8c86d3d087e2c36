/*
 * Sets up the machine that a screen runs on and measures what the screen shows. The constructor
 * resets the PC, schedules a throw at the run limit, opens the graphics library, returns to text
 * mode and fills the shape slots. Keys, Shift states and functions become backend actions, which
 * run while the called screen waits or polls. snapshot copies the visible page at such a moment,
 * so count_colour and check_text can examine it after the screen has moved on.
 */
#include "support/screen_pc.h"

#include <algorithm>

#include "base/globals.h"
#include "files/shape_file.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"
#include "support/graphics_fixture.h"

namespace screentest {

ScreenPc::ScreenPc(pc::Adapter adapter_kind) {
    test::reset_emulated_pc(&backend);
    program_flags = {};
    // The exception comes out of the screen's own wait or poll, which ends even a screen that
    // loops for ever on input.
    at_ms(RUN_LIMIT_MS, [] { throw pc::ProgramExit{99}; });

    const bool cga = adapter_kind == pc::Adapter::CGA;
    adapter = cga ? 1 : 0;
    profile = cga ? CGA_PROFILE : EGA_PROFILE;
    int driver = registerbgidriver(profile.graph_driver);
    int mode = profile.graph_mode;
    initgraph(&driver, &mode, "");
    graphresult();
    restorecrtmode();

    const int height = test_image_height(adapter_kind);
    for (int kind = 0; kind < SHAPE_COUNT; ++kind) {
        std::vector<std::uint8_t> colours;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < TEST_IMAGE_WIDTH; ++x)
                colours.push_back(test_image_pixel(adapter_kind, kind, x, y));
        const std::vector<std::uint8_t> image =
            test::make_image(TEST_IMAGE_WIDTH, height, cga ? CGA : EGA, colours);
        std::uint8_t* slot = shape_buffers + kind * SHAPE_BUFFER_BYTES;
        // Zeroes the slot's tail as well, because the span below covers the whole slot and not
        // just the image.
        std::fill(slot, slot + SHAPE_BUFFER_BYTES, std::uint8_t{0});
        std::copy(image.begin(), image.end(), slot);
        shape_table[kind] = std::span<const std::uint8_t>(slot, SHAPE_BUFFER_BYTES);
    }
}

ScreenPc::~ScreenPc() {
    closegraph();
    test::reset_emulated_pc(nullptr);
}

// The action runs after this call has returned, so it captures its values by copy.
void ScreenPc::key_at_ms(std::uint64_t at_ms, std::uint8_t ascii, std::uint8_t scan) {
    backend.at(at_ms * pc::NS_PER_MS, [=] { pc::keyboard_push({ascii, scan}); });
}

void ScreenPc::shift_at_ms(std::uint64_t at_ms, std::uint8_t bits) {
    backend.at(at_ms * pc::NS_PER_MS, [=] { pc::keyboard_set_shift_state(bits); });
}

void ScreenPc::at_ms(std::uint64_t at_ms, std::function<void()> fn) {
    backend.at(at_ms * pc::NS_PER_MS, std::move(fn));
}

Snapshot snapshot() {
    Snapshot shot;
    shot.at_ns = pc::now_ns();
    shot.graphics = pc::video_mode() == pc::VideoMode::GRAPHICS;
    // In text mode the snapshot has no pixels and height 0, so at must not be called on it.
    if (!shot.graphics)
        return shot;
    shot.height = pc::graphics_height();
    shot.pixels.resize(std::size_t(pc::SCREEN_WIDTH * shot.height));
    // Reads the page on display, which can differ from the active page being drawn on.
    const int page = pc::visual_page();
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
            shot.pixels[std::size_t(y * pc::SCREEN_WIDTH + x)] = pc::page_pixel(page, x, y);
    for (int i = 0; i < 16; ++i)
        shot.palette[i] = pc::palette_rgb(i);
    shot.background_rgb = shot.palette[0];
    return shot;
}

// EGA kind 15 would need colour 16, which four bits cannot hold, hence its special image. On CGA,
// kind 4 gives 5, so columns 0 to 3 and 8 to 11 are set, and columns from 20 on stay 0.
std::uint8_t test_image_pixel(pc::Adapter adapter_kind, int kind, int x, int y) {
    if (adapter_kind == pc::Adapter::EGA)
        return kind == 15 ? std::uint8_t(y == 0 ? 15 : 0) : std::uint8_t(kind + 1);
    const int band = x / 4;
    return std::uint8_t(band < 5 && ((kind + 1) >> band & 1));
}

int test_image_height(pc::Adapter adapter_kind) {
    return adapter_kind == pc::Adapter::EGA ? EGA_PROFILE.cell_height : CGA_PROFILE.cell_height;
}

// The rectangle must lie inside the shot, since Snapshot::at checks no bounds.
int count_colour(const Snapshot& shot, int left, int top, int right, int bottom,
                 std::uint8_t colour) {
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            count += shot.at(x, y) == colour;
    return count;
}

TextCheck check_text(const Snapshot& shot, int x, int y, int size, const char* text,
                     std::uint8_t colour) {
    setgraphmode(profile.graph_mode);
    // Drawn in 15 whatever colour is expected, so that glyph pixels stand out from the 0
    // background even when checking text in colour 0.
    setcolor(15);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
    outtextxy(x, y, text);
    const bool cga = pc::graphics_height() == pc::CGA_HEIGHT;
    const std::uint8_t shown = cga && colour != 0 ? 1 : colour;
    TextCheck check;
    for (int py = 0; py < pc::graphics_height() && py < shot.height; ++py)
        for (int px = 0; px < pc::SCREEN_WIDTH; ++px)
            if (pc::page_pixel(0, px, py) != 0) {
                // Only glyph pixels are compared. Text wholly off the screen gives no mismatches
                // either, so glyph_pixels tells whether anything was checked.
                ++check.glyph_pixels;
                check.mismatches += shot.at(px, py) != shown;
            }
    return check;
}

double seconds(pc::Nanoseconds t) {
    return double(t) / 1e9;
}

} // namespace screentest
