// The emulated PC for calling screens directly: the adapter's graphics library open, the
// display profile set, the text screen showing, test images in the shape slots, and keys, Shift
// keys and looks at the screen scripted at emulated times.
//
//   ScreenPc machine(pc::Adapter::EGA);
//   machine.key_at_ms(2000, 'x');
//   machine.at_ms(1500, [&] { shots.push_back(snapshot()); });
//   show_instructions();
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "support/scripted_backend.h"

namespace screentest {

// A screen that still runs this long after its start fails the test.
constexpr std::uint64_t RUN_LIMIT_MS = 600'000;

class ScreenPc {
  public:
    explicit ScreenPc(pc::Adapter adapter);
    ~ScreenPc();
    ScreenPc(const ScreenPc&) = delete;
    ScreenPc& operator=(const ScreenPc&) = delete;

    void key_at_ms(std::uint64_t at_ms, std::uint8_t ascii, std::uint8_t scan = 0);
    void shift_at_ms(std::uint64_t at_ms, std::uint8_t bits);
    void at_ms(std::uint64_t at_ms, std::function<void()> fn);

    test::ScriptedBackend backend;
};

// The visible graphics page, one palette index per pixel, and the palette at that moment.
struct Snapshot {
    pc::Nanoseconds at_ns = 0;
    bool graphics = false;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint32_t palette[16] = {};
    std::uint32_t background_rgb = 0; // palette[0]
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y * 640 + x)]; }
};
Snapshot snapshot();

// The test image of kind k: EGA a solid block of colour k + 1 (k = 15 black with a white first
// row); CGA the bits of k + 1 in four-pixel bands, leftmost band bit 0.
std::uint8_t test_image_pixel(pc::Adapter adapter, int kind, int x, int y);
int test_image_height(pc::Adapter adapter);
constexpr int TEST_IMAGE_WIDTH = 27;

// Pixels of colour in the rectangle (corners inclusive).
int count_colour(const Snapshot& shot, int left, int top, int right, int bottom,
                 std::uint8_t colour);

// Renders text alone on a fresh graphics screen and counts its glyph pixels that the shot does
// not show in colour (CGA: any colour but 0 is 1). Leaves the graphics screen in use.
struct TextCheck {
    int glyph_pixels = 0;
    int mismatches = 0;
};
TextCheck check_text(const Snapshot& shot, int x, int y, int size, const char* text,
                     std::uint8_t colour);

double seconds(pc::Nanoseconds t);

} // namespace screentest
