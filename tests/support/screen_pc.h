// The emulated PC for calling screens directly: scripted keys and Shift keys at emulated times,
// the speaker's events recorded, a look at the machine before each input arrives, and test
// images in the shape slots.
//
//   ScreenPc pc(pc::Adapter::EGA);
//   pc.key_at_ms(2000, 'x');
//   pc.backend.on_input = [&](const ScriptedInput&) { shots.push_back(pc.snapshot()); };
//   show_instructions();
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/keyboard.h"

namespace screentest {

struct ScriptedInput {
    pc::Nanoseconds at_ns;
    bool is_key;             // a keystroke, else the whole shift-state byte
    pc::Keystroke key;       // when is_key
    std::uint8_t shift_bits; // when not is_key
};

// The visible graphics page, one palette index per pixel, and the palette at that moment.
struct Snapshot {
    pc::Nanoseconds at_ns = 0;
    bool graphics = false;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint32_t background_rgb = 0; // palette entry 0
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y * 640 + x)]; }
};

class ScriptedBackend : public pc::Backend {
  public:
    bool has_adapter(pc::Adapter) override { return true; }
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override;
    void speaker_event(const pc::SpeakerEvent& event) override { speaker.push_back(event); }

    std::vector<ScriptedInput> inputs; // in time order
    std::size_t next_input = 0;
    std::vector<pc::SpeakerEvent> speaker;
    // Called with each input just before it reaches the keyboard.
    std::function<void(const ScriptedInput&)> on_input;
    // Called at the start of every wait, with the time it waits until.
    std::function<void(pc::Nanoseconds deadline)> on_wait;
    // Emulated time after which the program is ended, so that a screen that never returns fails.
    pc::Nanoseconds limit_ns = 600'000 * pc::NS_PER_MS;

  private:
    void feed_until(pc::Nanoseconds t);
};

// A fresh emulated PC with the adapter's graphics library open, the display profile set, the
// text screen showing, the shape slots bound to test images and this backend installed.
class ScreenPc {
  public:
    explicit ScreenPc(pc::Adapter adapter);
    ~ScreenPc();
    ScreenPc(const ScreenPc&) = delete;
    ScreenPc& operator=(const ScreenPc&) = delete;

    void key_at_ms(std::uint64_t at_ms, std::uint8_t ascii, std::uint8_t scan = 0);
    void shift_at_ms(std::uint64_t at_ms, std::uint8_t bits);

    Snapshot snapshot() const;

    ScriptedBackend backend;
};

// The test image of kind k: EGA a solid block of colour k + 1 (k = 15 is colour 0, black, with
// a white first row); CGA the bits of k + 1 in four-pixel bands, leftmost band bit 0.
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
