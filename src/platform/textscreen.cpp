// The colour text screen: console output in the current colours, BIOS teletype, cursor shape.
#include "platform/textscreen.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/display.h"

namespace pc {
namespace {

constexpr std::uint8_t LIGHT_GREY_ON_BLACK = 0x07;
constexpr std::uint8_t BLANK = ' ';
constexpr std::uint8_t FOREGROUND_AND_BLINK_BITS = 0x8F;
constexpr std::uint8_t BACKGROUND_BITS = 0x70;
constexpr int BACKGROUND_SHIFT = 4;
constexpr int BACKGROUND_COLOURS_MASK = 0x07;

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char BS = '\b';
constexpr char BEL = '\a';

// Cursor scan lines of the colour text mode after a mode set; bit 5 of the start hides it.
constexpr std::uint8_t CURSOR_START_DEFAULT = 6;
constexpr std::uint8_t CURSOR_END_DEFAULT = 7;
constexpr std::uint8_t CURSOR_HIDDEN_BIT = 0x20;

// Code page 437 as Unicode, the control range as the glyphs the adapter shows for it; 0x00 and
// 0xFF, blank on the adapter, as spaces.
// clang-format off
constexpr std::array<char16_t, 256> CP437_UNICODE{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, // 0x78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020, // 0xF8
};
// clang-format on

std::array<std::array<TextCell, TEXT_COLS>, TEXT_ROWS> cells{};
int cur_col = 1;
int cur_row = 1;
std::uint8_t attribute = LIGHT_GREY_ON_BLACK;
std::uint8_t cursor_start = CURSOR_START_DEFAULT;
std::uint8_t cursor_end = CURSOR_END_DEFAULT;

TextCell& cell_at(int col, int row) {
    return cells[std::size_t(row - 1)][std::size_t(col - 1)];
}

void fill_screen(std::uint8_t attr) {
    for (auto& row : cells) {
        row.fill(TextCell{BLANK, attr});
    }
}

// Everything moves up one row; the new bottom row is blank in attr.
void scroll_up(std::uint8_t attr) {
    for (std::size_t row = 1; row < cells.size(); ++row) {
        cells[row - 1] = cells[row];
    }
    cells.back().fill(TextCell{BLANK, attr});
}

void line_feed(std::uint8_t scroll_attr) {
    if (cur_row == TEXT_ROWS) {
        scroll_up(scroll_attr);
    } else {
        ++cur_row;
    }
}

// One character of output; console output colours the cell, the teletype keeps its colour.
void put_char(char c, bool keep_cell_colour) {
    switch (c) {
    case CR:
        cur_col = 1;
        break;
    case LF:
        line_feed(keep_cell_colour ? cell_at(cur_col, cur_row).attr : attribute);
        break;
    case BS:
        if (cur_col > 1) {
            --cur_col;
        }
        break;
    case BEL:
        break;
    default: {
        TextCell& cell = cell_at(cur_col, cur_row);
        cell.ch = std::uint8_t(c);
        if (!keep_cell_colour) {
            cell.attr = attribute;
        }
        if (cur_col == TEXT_COLS) {
            cur_col = 1;
            line_feed(keep_cell_colour ? cell.attr : attribute);
        } else {
            ++cur_col;
        }
    }
    }
}

// The text a printf-style format makes, whatever its length.
std::string format_text(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
    std::vector<char> text(std::size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), std::size_t(length));
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool on_screen(int col, int row) {
    return col >= 1 && col <= TEXT_COLS && row >= 1 && row <= TEXT_ROWS;
}

} // namespace

TextCell text_cell(int col, int row) {
    return on_screen(col, row) ? cell_at(col, row) : TextCell{BLANK, LIGHT_GREY_ON_BLACK};
}

std::string text_row(int row) {
    std::string text;
    for (int col = 1; col <= TEXT_COLS; ++col) {
        text += char(text_cell(col, row).ch);
    }
    return text;
}

std::string text_screen_utf8() {
    std::string out;
    for (const auto& row : cells) {
        for (const TextCell& cell : row) {
            append_utf8(out, CP437_UNICODE[cell.ch]);
        }
        out += '\n';
    }
    return out;
}

int cursor_col() {
    return cur_col;
}
int cursor_row() {
    return cur_row;
}
bool cursor_visible() {
    return (cursor_start & CURSOR_HIDDEN_BIT) == 0;
}
std::uint8_t text_attribute() {
    return attribute;
}

void reset_text_screen() {
    attribute = LIGHT_GREY_ON_BLACK;
    text_mode_set();
}

void text_mode_set() {
    fill_screen(LIGHT_GREY_ON_BLACK);
    cur_col = 1;
    cur_row = 1;
    cursor_start = CURSOR_START_DEFAULT;
    cursor_end = CURSOR_END_DEFAULT;
    mark_video_changed();
}

} // namespace pc

void clrscr() {
    pc::fill_screen(pc::attribute);
    pc::cur_col = 1;
    pc::cur_row = 1;
    pc::mark_video_changed();
}

void textcolor(int colour) {
    pc::attribute = std::uint8_t((pc::attribute & pc::BACKGROUND_BITS) |
                                 (colour & pc::FOREGROUND_AND_BLINK_BITS));
}

void textbackground(int colour) {
    pc::attribute = std::uint8_t((pc::attribute & pc::FOREGROUND_AND_BLINK_BITS) |
                                 ((colour & pc::BACKGROUND_COLOURS_MASK) << pc::BACKGROUND_SHIFT));
}

void gotoxy(int col, int row) {
    if (!pc::on_screen(col, row)) {
        return;
    }
    pc::cur_col = col;
    pc::cur_row = row;
    pc::mark_video_changed();
}

void cputs(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        pc::put_char(*c, false);
    }
    pc::mark_video_changed();
}

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = pc::format_text(format, args);
    va_end(args);
    cputs(text.c_str());
    return int(text.size());
}

namespace dos {
int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = pc::format_text(format, args);
    va_end(args);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // Standard output is a text stream: a line feed reaches the screen as CR LF.
    for (const char c : text) {
        if (c == pc::LF) {
            pc::put_char(pc::CR, true);
        }
        pc::put_char(c, true);
    }
    pc::mark_video_changed();
    return int(text.size());
}
} // namespace dos

int int86(int interrupt, union REGS* in, union REGS* out) {
    const REGS regs = *in;
    *out = regs;
    if (interrupt != pc::VIDEO_BIOS_INTERRUPT) {
        return out->x.ax;
    }
    switch (regs.h.ah) {
    case pc::VIDEO_SET_CURSOR_SHAPE:
        pc::cursor_start = regs.h.ch;
        pc::cursor_end = regs.h.cl;
        pc::mark_video_changed();
        break;
    case pc::VIDEO_READ_CURSOR:
        out->h.dh = std::uint8_t(pc::cur_row - 1);
        out->h.dl = std::uint8_t(pc::cur_col - 1);
        out->h.ch = pc::cursor_start;
        out->h.cl = pc::cursor_end;
        break;
    default:
        break;
    }
    return out->x.ax;
}
