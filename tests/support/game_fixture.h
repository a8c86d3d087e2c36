// A game set up directly on the emulated PC: adapter, profile, coded images and a fresh state,
// with a backend that records the speaker and lets a test act at each wait.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "support/scripted_backend.h"

namespace gametest {

// A game that still waits this long after its start fails the test.
constexpr pc::Nanoseconds GAME_TIME_LIMIT_NS = 4 * 3600 * 1000 * pc::NS_PER_MS;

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

    test::ScriptedBackend backend_;
};

} // namespace gametest
