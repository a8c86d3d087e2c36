// What an F12 screenshot costs the capture room's writer thread: making the 1280x960 picture and
// writing it as a PNG, for a text screen and a busy EGA graphics screen; and the file's size.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ega_graphics.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"
#include "platform/sdl/screenshot.h"
#include "platform/textscreen.h"
#include "time_each.h"

namespace {

constexpr int REPEATS = 10;

constexpr double US_PER_MS = 1000;

template <typename Fn> double milliseconds_each(Fn fn) {
    return microseconds_each(REPEATS, fn) / US_PER_MS;
}

void measure(const char* name) {
    pc::Frame frame;
    pc::capture_frame(frame);
    pc::Frame picture;
    const double making = milliseconds_each([&] { picture = sdl::monitor_picture(frame); });
    const std::string path =
        (std::filesystem::temp_directory_path() / "kelvox-screenshot-bench.png").string();
    const double writing = milliseconds_each([&] { pc::write_png(path, picture); });
    std::printf("%s: %dx%d picture %.1f ms, PNG %.1f ms, %ju bytes\n", name, picture.width,
                picture.height, making, writing, std::uintmax_t(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

} // namespace

int main() {
    pc::reset_text_screen();
    for (int row = 0; row < 25; ++row) {
        textcolor(row % 16);
        textbackground((row + 1) % 8);
        cputs("Functions Menu  Display Instructions  Keyboard Explained  View The Top Forty\r\n");
    }
    measure("text screen");

    if (!open_ega_graphics()) {
        return 1;
    }
    // Cells of every colour, as a board in play shows them.
    for (int y = 0; y < pc::EGA_HEIGHT; y += 17) {
        for (int x = 0; x < pc::SCREEN_WIDTH; x += 27) {
            setfillstyle(SOLID_FILL, (x / 27 + y / 17) % 16);
            bar(x, y, x + 26, y + 16);
        }
    }
    measure("EGA board of cells");
    return 0;
}
