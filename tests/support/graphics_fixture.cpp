/*
 * Gives each test a reset emulated PC, opens a driver's graphics mode and reads pixels back from
 * the active page.
 */
#include "support/graphics_fixture.h"

#include "shape_format.h"

namespace test {

void GraphicsFixture::SetUp() {
    reset_emulated_pc(&adapters);
}

void GraphicsFixture::TearDown() {
    pc::reset_graphics();
    pc::install_backend(nullptr);
}

int GraphicsFixture::open(int driver) {
    registerbgidriver(driver);
    // A driver other than EGA gets the CGA mode.
    int mode = driver == EGA ? EGAHI : CGAHI;
    initgraph(&driver, &mode, "");
    return graphresult();
}

// Both corners are included: (0, 0) to (2, 1) gives six values, the three of row 0 first. A left
// beyond right gives none.
std::vector<std::uint8_t> GraphicsFixture::pixels(int left, int top, int right, int bottom) {
    std::vector<std::uint8_t> out;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            out.push_back(pc::page_pixel(pc::active_page(), x, y));
        }
    }
    return out;
}

std::vector<std::uint8_t> make_image(int width, int height, int driver,
                                     const std::vector<std::uint8_t>& colours) {
    return shapes::encode_image(shapes::Picture{width, height, colours},
                                driver == CGA ? shapes::Adapter::CGA : shapes::Adapter::EGA);
}

} // namespace test
