// A game set up directly on the emulated PC: adapter, profile, coded images and a fresh state,
// with a backend that records the speaker and lets a test act at each wait.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/speaker.h"

namespace gametest {

// Jumps to each deadline like the silent backend, keeping the speaker's events. A wait past
// the limit ends the program, so a test that would wait for ever fails instead.
class RecordingBackend final : public pc::Backend {
  public:
    bool has_adapter(pc::Adapter) override { return true; }
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override {}
    void speaker_event(const pc::SpeakerEvent& event) override { events.push_back(event); }

    std::vector<pc::SpeakerEvent> events;
    pc::Nanoseconds limit_ns = 4 * 3600 * 1000 * pc::NS_PER_MS;
    // Called at the start of every wait, with the time it will end.
    std::function<void(pc::Nanoseconds deadline)> on_wait;
};

// Tones switched on, in Hz rounded to whole numbers.
std::vector<int> tones_hz(const std::vector<pc::SpeakerEvent>& events);
// The tones that sound(hz) calls give, as tones_hz reports them.
std::vector<int> heard(const std::vector<int>& requested_hz);

// Each image k carries k + 1 in the first five pixels of its top row, so a cell tells which
// image was drawn there last; the rest of the image is a block in a colour of its own.
void load_coded_shapes();
// The image last drawn at a cell of the active page, read from its code; -1 when none.
int image_at(int col, int row);

// Every cell in play to one kind (nothing drawn).
void fill_board(std::int8_t kind);

enum class Display { EGA, CGA };

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override { start(Display::EGA); }
    void TearDown() override;
    // The emulated PC freshly started on that adapter, in the game's graphics mode, the game
    // state and the flags as a program start leaves them, the board all EMPTY_SPACE.
    void start(Display display);
    double elapsed_ms_since(pc::Nanoseconds start) const;

    RecordingBackend backend_;
};

} // namespace gametest
