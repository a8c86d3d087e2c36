// The 80x25 colour text screen of the console library and the video BIOS.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

constexpr int TEXT_COLS = 80;
constexpr int TEXT_ROWS = 25;

// The video BIOS interrupt and the two cursor services that int86 serves.
constexpr int VIDEO_BIOS_INTERRUPT = 0x10;
constexpr std::uint8_t VIDEO_SET_CURSOR_SHAPE = 0x01;
constexpr std::uint8_t VIDEO_READ_CURSOR = 0x03;

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
struct TextCell {
    std::uint8_t ch;
    std::uint8_t attr;
};

// Cell at 1-based column and row (both in range).
TextCell text_cell(int col, int row);
// Row (1..25) as code page 437 bytes, 80 of them.
std::string text_row(int row);
// The whole screen as 25 lines of 80 characters in UTF-8, each ending in '\n'.
std::string text_screen_utf8();
// 1-based cursor position.
int cursor_col();
int cursor_row();
bool cursor_visible();
// The attribute that later console output takes.
std::uint8_t text_attribute();

// Back to the power-on text screen: blank, light grey on black, cursor visible at 1,1.
void reset_text_screen();
// What a video mode change into the text mode does: blank screen, cursor on at 1,1.
void text_mode_set();

} // namespace pc

// Colour numbers of the text attribute (and of the default graphics palette).
enum TextColour : int {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE,
};

// Whole screen to spaces in the current colours; cursor to 1,1.
void clrscr();
// Foreground of later text: bits 0-3 and the blink bit 7 count (20 gives red, no blink).
void textcolor(int colour);
// Background of later text, 0..7.
void textbackground(int colour);
// Cursor to column 1..80, row 1..25; a position off the screen is ignored.
void gotoxy(int col, int row);
// Text at the cursor in the current colours; CR to column 1, LF one row down, scrolling at row 25.
void cputs(const char* text);
// Formatted cputs; returns the number of characters written.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace dos {
// Standard output: to the host's standard output and, through the BIOS teletype, at the cursor
// with the colours on screen unchanged.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace dos

// Video BIOS registers for int86.
union REGS {
    struct {
        std::uint16_t ax, bx, cx, dx;
    } x;
    struct {
        std::uint8_t al, ah, bl, bh, cl, ch, dl, dh;
    } h;
};
// Software interrupt: 0x10 services 0x01 (cursor shape: ch start, cl end, bit 5 of ch hides it)
// and 0x03 (cursor position and shape of page bh) are served; others change nothing.
int int86(int interrupt, union REGS* in, union REGS* out);
