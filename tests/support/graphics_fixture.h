// A fresh emulated screen for graphics and display tests: a backend whose adapters the test
// chooses, the library reset, and helpers to open a mode and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "support/scripted_backend.h"

namespace test {

class GraphicsFixture : public ::testing::Test {
  protected:
    ScriptedBackend adapters;

    void SetUp() override;
    void TearDown() override;
    // Registers and opens a driver (EGA or CGA) in its graphics mode; the result of graphresult.
    int open(int driver);
    // Pixel values of a rectangle of the active page, row by row.
    static std::vector<std::uint8_t> pixels(int left, int top, int right, int bottom);
};

// An image in the library's layout for driver (EGA or CGA) from colour numbers given row by row.
std::vector<std::uint8_t> make_image(int width, int height, int driver,
                                     const std::vector<std::uint8_t>& colours);

} // namespace test
