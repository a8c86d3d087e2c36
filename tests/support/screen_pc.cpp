#include "support/screen_pc.h"

#include <algorithm>

#include "files/shape_file.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"

namespace screentest {

void ScriptedBackend::feed_until(pc::Nanoseconds t) {
    while (next_input < inputs.size() && inputs[next_input].at_ns <= t) {
        const ScriptedInput& input = inputs[next_input++];
        pc::advance_clock_to(input.at_ns);
        if (on_input)
            on_input(input);
        if (input.is_key)
            pc::keyboard_push(input.key);
        else
            pc::keyboard_set_shift_state(input.shift_bits);
    }
}

void ScriptedBackend::wait_until(pc::Nanoseconds deadline) {
    if (on_wait)
        on_wait(deadline);
    if (deadline > limit_ns)
        throw pc::ProgramExit{99};
    feed_until(deadline);
    pc::advance_clock_to(deadline);
}

void ScriptedBackend::poll_input() {
    feed_until(pc::now_ns());
}

ScreenPc::ScreenPc(pc::Adapter adapter_kind) {
    pc::reset_clock();
    pc::reset_keyboard();
    pc::reset_speaker();
    pc::reset_text_screen();
    pc::reset_graphics();
    reset_program_flags();
    pc::install_backend(&backend);

    const bool cga = adapter_kind == pc::Adapter::CGA;
    adapter = cga ? 1 : 0;
    profile = cga ? CGA_PROFILE : EGA_PROFILE;
    graph_driver = profile.graph_driver;
    graph_mode = profile.graph_mode;
    int driver = registerbgidriver(graph_driver);
    int mode = graph_mode;
    initgraph(&driver, &mode, "");
    graphresult();
    restorecrtmode();

    const int height = test_image_height(adapter_kind);
    const int planes = cga ? 1 : 4;
    const int strip = (TEST_IMAGE_WIDTH + 7) / 8;
    for (int kind = 0; kind < SHAPE_COUNT; ++kind) {
        std::uint8_t* image = shape_buffers + kind * SHAPE_BUFFER_BYTES;
        std::fill(image, image + SHAPE_BUFFER_BYTES, std::uint8_t{0});
        image[0] = TEST_IMAGE_WIDTH - 1;
        image[2] = std::uint8_t(height - 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < TEST_IMAGE_WIDTH; ++x) {
                const std::uint8_t colour = test_image_pixel(adapter_kind, kind, x, y);
                for (int p = 0; p < planes; ++p) {
                    // Strips run from the highest plane down.
                    const int plane = planes - 1 - p;
                    if (colour >> plane & 1)
                        image[4 + (y * planes + p) * strip + x / 8] |= std::uint8_t(0x80 >> x % 8);
                }
            }
        ShapeTable[kind] = std::span<const std::uint8_t>(image, SHAPE_BUFFER_BYTES);
    }
}

ScreenPc::~ScreenPc() {
    closegraph();
    pc::install_backend(nullptr);
}

void ScreenPc::key_at_ms(std::uint64_t at_ms, std::uint8_t ascii, std::uint8_t scan) {
    backend.inputs.push_back({at_ms * pc::NS_PER_MS, true, {ascii, scan}, 0});
}

void ScreenPc::shift_at_ms(std::uint64_t at_ms, std::uint8_t bits) {
    backend.inputs.push_back({at_ms * pc::NS_PER_MS, false, {0, 0}, bits});
}

Snapshot ScreenPc::snapshot() const {
    Snapshot shot;
    shot.at_ns = pc::now_ns();
    shot.graphics = pc::video_mode() == pc::VideoMode::GRAPHICS;
    if (!shot.graphics)
        return shot;
    shot.height = pc::graphics_height();
    shot.pixels.resize(std::size_t(pc::SCREEN_WIDTH * shot.height));
    const int page = pc::visual_page();
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
            shot.pixels[std::size_t(y * pc::SCREEN_WIDTH + x)] = pc::page_pixel(page, x, y);
    shot.background_rgb = pc::palette_rgb(0);
    return shot;
}

std::uint8_t test_image_pixel(pc::Adapter adapter_kind, int kind, int x, int y) {
    if (adapter_kind == pc::Adapter::EGA)
        return kind == 15 ? std::uint8_t(y == 0 ? 15 : 0) : std::uint8_t(kind + 1);
    const int band = x / 4;
    return std::uint8_t(band < 5 && ((kind + 1) >> band & 1));
}

int test_image_height(pc::Adapter adapter_kind) {
    return adapter_kind == pc::Adapter::EGA ? EGA_PROFILE.cell_height : CGA_PROFILE.cell_height;
}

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
    setgraphmode(graph_mode);
    setcolor(15);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
    outtextxy(x, y, text);
    const bool cga = pc::graphics_height() == pc::CGA_HEIGHT;
    const std::uint8_t shown = cga && colour != 0 ? 1 : colour;
    TextCheck check;
    for (int py = 0; py < pc::graphics_height() && py < shot.height; ++py)
        for (int px = 0; px < pc::SCREEN_WIDTH; ++px)
            if (pc::page_pixel(0, px, py) != 0) {
                ++check.glyph_pixels;
                check.mismatches += shot.at(px, py) != shown;
            }
    return check;
}

double seconds(pc::Nanoseconds t) {
    return double(t) / 1e9;
}

} // namespace screentest
