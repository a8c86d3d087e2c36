// The graphics library: EGA 640x350x16 with two pages, CGA 640x200x2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc {

constexpr int SCREEN_WIDTH = 640;
constexpr int EGA_HEIGHT = 350;
constexpr int CGA_HEIGHT = 200;
constexpr int EGA_PAGES = 2;
constexpr int EGA_COLOURS = 16;

// Size of an image in the library's layout: 4 header bytes, then the rows of plane strips.
constexpr std::size_t image_size(int width, int height, int planes) {
    return 4 + std::size_t((width + 7) / 8) * std::size_t(height) * std::size_t(planes);
}

enum class VideoMode { TEXT, GRAPHICS };
// Whether the screen is in the text mode or the graphics mode now.
VideoMode video_mode();
// Height of the graphics mode (350 or 200); 0 before initgraph.
int graphics_height();
// The page that drawing goes to, and the page that is shown.
int active_page();
int visual_page();
// Palette index of a pixel of a page (0 outside the screen).
std::uint8_t page_pixel(int page, int x, int y);
// Palette indices of row y of a page, left to right, SCREEN_WIDTH of them; all 0 for a row or
// page the mode lacks.
void page_row(int page, int y, std::span<std::uint8_t, SCREEN_WIDTH> indices);
// Palette entry i of the present mode as 0xRRGGBB.
std::uint32_t palette_rgb(int index);

// Copies of image side by side, the k-th with its left edge at left + k * step, drawn for each
// bit k set in which, as putimage calls with COPY_PUT give them from left to right. An image no
// wider than step is composed once into page rows for its step and place, and copied from them
// while its bytes stay the same; a wider one is drawn copy by copy.
void put_image_copies(int left, int top, std::span<const std::uint8_t> image, int step,
                      std::uint64_t which);

// Back to power-on: no driver registered, the library closed.
void reset_graphics();

} // namespace pc

// Drivers and modes.
constexpr int DETECT = 0;
constexpr int CGA = 1;
constexpr int EGA = 3;
constexpr int CGAHI = 4;
constexpr int EGAHI = 1;
constexpr int grOk = 0;
constexpr int grNotDetected = -2;
constexpr int grInvalidDriver = -4;

// putimage operations.
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;
constexpr int OR_PUT = 2;
constexpr int AND_PUT = 3;
constexpr int NOT_PUT = 4; // the image's inverse copied
// Fill patterns.
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;
constexpr int HATCH_FILL = 7;
constexpr int CLOSE_DOT_FILL = 11;
// Text.
constexpr int DEFAULT_FONT = 0;
constexpr int HORIZ_DIR = 0;

// Makes a driver (EGA or CGA) known to the library; returns it, or a negative error.
int registerbgidriver(int driver);
// Opens the library with a registered driver and mode; the result goes to graphresult.
// The adapter must exist on the machine (the backend says) or the result is grNotDetected.
void initgraph(int* driver, int* mode, const char* path);
// Result of the last initgraph: grOk or negative; reading resets it to grOk.
int graphresult();
// Back to the text mode, then the library closed; drawing does nothing afterwards.
void closegraph();
// Enters graphics: screen cleared, default palette, background 0, colour and solid fill colour
// the mode's maximum, text size 1, page 0 active and shown.
void setgraphmode(int mode);
// Back to the text mode; the library stays open. In text mode already: nothing changes.
void restorecrtmode();
// The active page cleared to palette entry 0 (the background).
void cleardevice();
// Palette entry 0 becomes colour 0..15 at once, recolouring what is drawn in it.
void setbkcolor(int colour);
// Colour of text, lines and outlines; on CGA every non-zero colour is the foreground.
void setcolor(int colour);
// Pattern and colour of bar and bar3d; a pattern's clear bits show the background.
void setfillstyle(int pattern, int colour);
// Filled rectangle without outline, corners inclusive, clipped at the screen edges.
void bar(int left, int top, int right, int bottom);
// bar, then in the drawing colour its outline, a side of the given depth and, when topflag is
// set, the top face.
void bar3d(int left, int top, int right, int bottom, int depth, int topflag);
// Outline in the drawing colour, corners inclusive, clipped.
void rectangle(int left, int top, int right, int bottom);
// Straight line in the drawing colour, both ends included, clipped.
void line(int x1, int y1, int x2, int y2);
// One pixel in colour, clipped.
void putpixel(int x, int y, int colour);
// Draws an image of the library's layout; never reads past image, whatever its header says.
void putimage(int left, int top, std::span<const std::uint8_t> image, int op);
// Text size 1..13 (sizes beyond are taken as the nearest); only the 8x8 font, left to right.
void settextstyle(int font, int direction, int size);
// 8x8 glyphs scaled by the text size, glyph pixels only, top-left at (x, y).
void outtextxy(int x, int y, const char* text);
// Page 0 or 1 (EGA only) to draw on, and to show; a page the mode lacks is ignored.
void setactivepage(int page);
void setvisualpage(int page);
