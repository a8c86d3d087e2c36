// Draws sample screens of the emulated PC (the text screen's glyphs and colours, the graphics
// library's fills, 3D bars, scaled text and palette) and writes them as PNGs, to look at them.
// Usage: sample_screens FOLDER
#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"
#include "platform/power_on.h"
#include "platform/textscreen.h"

namespace {

// driver is the function's own copy, because initgraph takes pointers and may write through them.
// The driver is registered first, and the path for driver files stays empty.
bool open_graphics(int driver) {
    registerbgidriver(driver);
    int mode = driver == EGA ? EGAHI : CGAHI;
    initgraph(&driver, &mode, "");
    return graphresult() == grOk;
}

// Captures whatever the display shows at the moment of the call, so each screen must be written
// before the next mode is opened.
bool write_screen(const std::string& folder, const char* name) {
    pc::Frame frame;
    pc::capture_frame(frame);
    const std::string path = folder + "/" + name;
    if (pc::write_png(path, frame))
        return true;
    std::fprintf(stderr, "sample_screens: cannot write %s\n", path.c_str());
    return false;
}

void draw_text_sample() {
    for (int row = 0; row < 16; ++row) {
        gotoxy(1, row + 1);
        // Row 0 is drawn in 15, as colour 0 would be black on black; the other rows use their own
        // number, so 'A' (65 = 4 * 16 + 1) stands in row 4 in colour 4.
        textcolor(row == 0 ? 15 : row);
        std::string line;
        for (int col = 0; col < 16; ++col) {
            // Character 0 becomes a blank because it would end the C string handed to cputs.
            line += char(row * 16 + col == 0 ? ' ' : row * 16 + col);
            line += ' ';
        }
        cputs(line.c_str());
    }
    gotoxy(40, 2);
    textcolor(15);
    textbackground(1);
    cputs("\xC9\xCD\xCD\xCD\xBB \xDA\xC4\xC4\xC4\xBF");
    gotoxy(40, 3);
    cputs("\xBA Hi\xBA \xB3 Hi\xB3");
    gotoxy(40, 4);
    cputs("\xC8\xCD\xCD\xCD\xBC \xC0\xC4\xC4\xC4\xD9");
    gotoxy(40, 6);
    cputs("\x9E \xA9 \xEC \xEF \xF0 \x10\x11");
}

void draw_ega_sample() {
    setfillstyle(HATCH_FILL, 4);
    bar(10, 10, 200, 100);
    setfillstyle(CLOSE_DOT_FILL, 2);
    // The right edge, 649, lies beyond the last column, 639, so this bar has to be clipped.
    bar(220, 10, 649, 100);
    setcolor(14);
    setfillstyle(SOLID_FILL, 1);
    bar3d(40, 150, 200, 250, 12, 1);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 12);
    // The 8-pixel font enlarged 12 times makes letters of 96 pixels: the text starts 45 pixels
    // left of the screen and would reach row 355, below the last row, 349.
    outtextxy(-45, 260, "KELVOX");
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    setcolor(15);
    outtextxy(250, 150, "The Kelvox Team");
    for (int c = 0; c < 16; ++c) {
        setfillstyle(SOLID_FILL, c);
        bar(250 + c * 20, 200, 267 + c * 20, 240);
    }
}

void draw_cga_sample() {
    setbkcolor(1);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
    outtextxy(20, 20, "CGA text");
    rectangle(5, 5, 634, 194);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_screens FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    pc::power_on();
    draw_text_sample();
    bool written = write_screen(folder, "text_ega.png");
    if (!open_graphics(EGA))
        return 1;
    draw_ega_sample();
    // write_screen stands before && written so that an earlier failure does not keep this picture
    // from being written.
    written = write_screen(folder, "graphics_ega.png") && written;
    pc::reset_graphics();
    if (!open_graphics(CGA))
        return 1;
    draw_cga_sample();
    written = write_screen(folder, "graphics_cga.png") && written;
    // Leaves graphics while CGA is the adapter in use, so the last sample is its text screen.
    restorecrtmode();
    cputs("CGA text screen \xC9\xCD\xBB");
    written = write_screen(folder, "text_cga.png") && written;
    return written ? 0 : 1;
}
