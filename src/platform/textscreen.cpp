// The colour text screen: console output in the current colours, BIOS teletype, cursor shape.
#include "platform/textscreen.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/codepage437.h"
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

// The two character codes whose glyphs are empty.
constexpr std::uint8_t BLANK_GLYPH_LOW = 0x00;
constexpr std::uint8_t BLANK_GLYPH_HIGH = 0xFF;

// Rows first, then columns, both from 0, while the cursor and callers count from 1. The cells
// start as zero bytes, attribute 0 included, until something is written to them.
std::array<std::array<TextCell, TEXT_COLS>, TEXT_ROWS> cells{};
// Column 1..80 and row 1..25 hold between calls; whatever moves the cursor must keep them so,
// since put_char indexes cells by them unchecked.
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
    // Top row first, so each row is copied up before its own contents are replaced.
    for (std::size_t row = 1; row < cells.size(); ++row) {
        cells[row - 1] = cells[row];
    }
    cells.back().fill(TextCell{BLANK, attr});
}

// The column stays, so a bare LF goes straight down. On row 25 the cursor stays put and the screen
// moves instead.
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
        // The teletype has no colour of its own, so a new bottom row takes that of the cell at the
        // cursor, read before the scroll moves it.
        line_feed(keep_cell_colour ? cell_at(cur_col, cur_row).attr : attribute);
        break;
    case BS:
        // Only the cursor moves: the character stepped over stays, and column 1 does not go back
        // to the row above.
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
        // The wrap comes with the character in column 80, not with the next one, so writing at
        // 80,25 scrolls at once and leaves the cursor at 1,25.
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
    // The first vsnprintf uses up its argument list, so it measures on a copy and args stays whole
    // for the second.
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

// 0x00 and 0xFF, blank on the adapter, as spaces.
char32_t glyph_unicode(std::uint8_t ch) {
    return ch == BLANK_GLYPH_LOW || ch == BLANK_GLYPH_HIGH ? char32_t(' ') : cp437_to_unicode(ch);
}

bool on_screen(int col, int row) {
    return col >= 1 && col <= TEXT_COLS && row >= 1 && row <= TEXT_ROWS;
}

} // namespace

TextCell text_cell(int col, int row) {
    // A position off the screen reads as a blank cell, so text_row(0) gives 80 spaces.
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
            append_utf8(out, glyph_unicode(cell.ch));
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
    // text_mode_set leaves the output attribute alone, so it is set here; after a mode set alone,
    // text goes on in the earlier colours on a light-grey-on-black screen.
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
    // The background bits stay and the blink bit is replaced: with 0x1E current, colour 12 gives
    // 0x1C, and 0x8C gives 0x9C.
    pc::attribute = std::uint8_t((pc::attribute & pc::BACKGROUND_BITS) |
                                 (colour & pc::FOREGROUND_AND_BLINK_BITS));
}

void textbackground(int colour) {
    // The colour is cut to three bits before the shift so that it cannot reach the blink bit: 1
    // and 9 both turn 0x07 into 0x17.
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
        // The CR goes first, so a scroll takes the colour of column 1's cell, not of the one after
        // the text.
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
    // A copy, so that callers may pass the same union for in and out; the services read their
    // inputs from the copy.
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
        // The BIOS counts from 0: the cursor at 1,1 reads as row 0, column 0.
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
