// A fresh emulated screen for graphics and display tests: a backend whose adapters the test
// chooses, the library reset, and helpers to open a mode and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"

namespace test {

class AdapterBackend : public pc::Backend {
  public:
    bool ega = true;
    bool cga = true;
    bool has_adapter(pc::Adapter adapter) override {
        return adapter == pc::Adapter::EGA ? ega : cga;
    }
    void wait_until(pc::Nanoseconds deadline) override { pc::advance_clock_to(deadline); }
    void poll_input() override {}
    void speaker_event(const pc::SpeakerEvent&) override {}
};

class GraphicsFixture : public ::testing::Test {
  protected:
    AdapterBackend adapters;

    void SetUp() override;
    void TearDown() override;
    // Registers and opens a driver (EGA or CGA) in its graphics mode; the result of graphresult.
    int open(int driver);
    // Pixel values of a rectangle of the active page, row by row.
    static std::vector<std::uint8_t> pixels(int left, int top, int right, int bottom);
};

// An image in the library's layout from colour numbers given row by row.
std::vector<std::uint8_t> make_image(int width, int height, int planes,
                                     const std::vector<std::uint8_t>& colours);

} // namespace test
