// How long capturing the screen and drawing a board of images take on the host: the window
// backend captures every frame it shows, and a game tick redraws cells with putimage.
#include <cstdio>
#include <vector>

#include "ega_graphics.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"
#include "time_each.h"

int main() {
    constexpr int REPEATS = 200;
    pc::Frame frame;
    pc::reset_text_screen();
    cputs("Functions Menu");
    std::printf("capture_frame, text mode 640x350: %.1f us\n",
                microseconds_each(REPEATS, [&] { pc::capture_frame(frame); }));

    if (!open_ega_graphics()) {
        return 1;
    }
    std::printf("capture_frame, EGA graphics 640x350: %.1f us\n",
                microseconds_each(REPEATS, [&] { pc::capture_frame(frame); }));

    // A 27x17 cell image, drawn over a board of 23 columns by 19 rows.
    std::vector<std::uint8_t> cell(pc::image_size(27, 17, 4), 0x5A);
    cell[0] = 26;
    cell[1] = 0;
    cell[2] = 16;
    cell[3] = 0;
    const double board_us = microseconds_each(REPEATS, [&] {
        for (int row = 0; row < 19; ++row) {
            for (int col = 0; col < 23; ++col) {
                putimage(col * 27, row * 17, cell, COPY_PUT);
            }
        }
    });
    std::printf("putimage, 437 cells of 27x17: %.1f us (%.2f us a cell)\n", board_us,
                board_us / 437);
    return 0;
}
