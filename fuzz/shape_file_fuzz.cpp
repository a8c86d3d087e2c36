// The shape loader on any bytes, then every image drawn with putimage, its operations in turn,
// on EGA and on CGA, at the board's corners and past the screen's edges.
#include <cstdint>
#include <iterator>
#include <string_view>

#include "files/shape_file.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/power_on.h"
#include "platform/sim/sim_backend.h"

namespace {

struct Place {
    int left;
    int top;
};
constexpr Place PLACES[] = {{0, 0}, {9, 21}, {603, 309}, {630, 340}, {-20, -10}, {639, 199}};
constexpr int OPERATIONS[] = {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT};

void draw_every_image(int driver, int mode) {
    registerbgidriver(driver);
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk)
        return;
    // Each image at every place, the operations taken in turn.
    std::size_t turn = 0;
    for (int k = 0; k < SHAPE_COUNT; ++k)
        for (const Place& place : PLACES)
            putimage(place.left, place.top,
                     std::span<const std::uint8_t>(shape_buffers + k * SHAPE_BUFFER_BYTES,
                                                   SHAPE_BUFFER_BYTES),
                     OPERATIONS[turn++ % std::size(OPERATIONS)]);
    closegraph();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sim::SimBackend backend({}, sim::DEFAULT_MAX_SECONDS, nullptr);
    static const bool powered_on = [] {
        pc::install_backend(&backend);
        pc::power_on();
        return true;
    }();
    (void)powered_on;
    if (read_shape_records(std::string_view(reinterpret_cast<const char*>(data), size))) {
        draw_every_image(EGA, EGAHI);
        draw_every_image(CGA, CGAHI);
    }
    return 0;
}
