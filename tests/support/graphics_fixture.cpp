#include "support/graphics_fixture.h"

#include "platform/clock.h"
#include "platform/textscreen.h"

namespace test {

void GraphicsFixture::SetUp() {
    pc::install_backend(&adapters);
    pc::reset_clock();
    pc::reset_graphics();
    pc::reset_text_screen();
}

void GraphicsFixture::TearDown() {
    pc::reset_graphics();
    pc::install_backend(nullptr);
}

int GraphicsFixture::open(int driver) {
    registerbgidriver(driver);
    int mode = driver == EGA ? EGAHI : CGAHI;
    initgraph(&driver, &mode, "");
    return graphresult();
}

std::vector<std::uint8_t> GraphicsFixture::pixels(int left, int top, int right, int bottom) {
    std::vector<std::uint8_t> out;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            out.push_back(pc::page_pixel(pc::active_page(), x, y));
        }
    }
    return out;
}

std::vector<std::uint8_t> make_image(int width, int height, int planes,
                                     const std::vector<std::uint8_t>& colours) {
    std::vector<std::uint8_t> image(pc::image_size(width, height, planes), 0);
    image[0] = std::uint8_t(width - 1);
    image[1] = std::uint8_t((width - 1) >> 8);
    image[2] = std::uint8_t(height - 1);
    image[3] = std::uint8_t((height - 1) >> 8);
    const std::size_t strip = std::size_t(width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t colour = colours[std::size_t(y * width + x)];
            for (int p = 0; p < planes; ++p) {
                // Strips run from the highest plane down to plane 0.
                const int bit_of_colour = planes - 1 - p;
                if (((colour >> bit_of_colour) & 1) != 0) {
                    image[4 + (std::size_t(y) * std::size_t(planes) + std::size_t(p)) * strip +
                          std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
                }
            }
        }
    }
    return image;
}

} // namespace test
