// What the monitor shows: the text screen in the adapter's font or the visual graphics page.
#include "platform/display.h"

#include <span>

#include "platform/clock.h"
#include "platform/font_data.h"
#include "platform/graphics.h"
#include "platform/standard_colours.h"
#include "platform/textscreen.h"

namespace pc {
namespace {

// Counts up by one for each mark_video_changed. Capturing a frame leaves it alone, and the blink
// phases come from the clock instead.
std::uint64_t g_generation = 0;

// The cursor blinks at about 2 Hz: shown for one half-period, hidden for the next.
constexpr Nanoseconds CURSOR_HALF_PERIOD_NS = 250 * NS_PER_MS;
// Blinking characters (attribute bit 7) change at half the cursor's rate, as on the adapters.
constexpr Nanoseconds TEXT_BLINK_HALF_PERIOD_NS = 2 * CURSOR_HALF_PERIOD_NS;
// The cursor's underline: the last two scan lines of a cell but one on EGA, the last two on CGA.
constexpr int EGA_CURSOR_FIRST_LINE = 11;
constexpr int EGA_CURSOR_LAST_LINE = 12;
constexpr int CGA_CURSOR_FIRST_LINE = 6;
constexpr int CGA_CURSOR_LAST_LINE = 7;

constexpr std::uint8_t FOREGROUND_MASK = 0x0F;
constexpr std::uint8_t BACKGROUND_MASK = 0x07;
constexpr std::uint8_t BLINK_BIT = 0x80;

// True in the even half-periods of the clock, false in the odd ones. With 250 ms, 0 to 249 ms is
// shown, 250 to 499 ms hidden and 500 ms shown again.
bool in_phase(Nanoseconds half_period) {
    return (now_ns() / half_period) % 2 == 0;
}

void capture_text(IndexedFrame& frame) {
    // The cell height follows the adapter even in text mode; the font, the frame height and the
    // cursor lines all hang on this one choice and must agree.
    const bool cga = graphics_height() == CGA_HEIGHT;
    const int cell_height = cga ? FONT8_HEIGHT : FONT14_HEIGHT;
    const std::uint8_t* font = cga ? FONT_8X8.data() : FONT_8X14.data();
    frame.width = TEXT_COLS * FONT_WIDTH;
    frame.height = TEXT_ROWS * cell_height;
    frame.indices.assign(std::size_t(frame.width) * std::size_t(frame.height), 0);
    frame.palette = STANDARD_RGB;
    const bool blink_shown = in_phase(TEXT_BLINK_HALF_PERIOD_NS);
    for (int row = 1; row <= TEXT_ROWS; ++row) {
        for (int col = 1; col <= TEXT_COLS; ++col) {
            const TextCell cell = text_cell(col, row);
            // An attribute of 0x9E gives foreground 14, background 1 (bit 7 is masked off) and a
            // blinking character.
            const std::uint8_t fg = cell.attr & FOREGROUND_MASK;
            const std::uint8_t bg = (cell.attr >> 4) & BACKGROUND_MASK;
            // A character in its hidden phase is painted wholly in its background, so the cell
            // keeps its colour.
            const bool glyph_shown = (cell.attr & BLINK_BIT) == 0 || blink_shown;
            const std::uint8_t* glyph = font + std::size_t(cell.ch) * std::size_t(cell_height);
            for (int gy = 0; gy < cell_height; ++gy) {
                std::uint8_t* out = frame.indices.data() +
                                    std::size_t((row - 1) * cell_height + gy) * frame.width +
                                    std::size_t((col - 1) * FONT_WIDTH);
                for (int gx = 0; gx < FONT_WIDTH; ++gx) {
                    // Bit 7 is the leftmost pixel of a glyph's line.
                    const bool set = glyph_shown && ((glyph[gy] >> (7 - gx)) & 1) != 0;
                    out[gx] = set ? fg : bg;
                }
            }
        }
    }
    if (!cursor_visible() || !in_phase(CURSOR_HALF_PERIOD_NS)) {
        return;
    }
    const int col = cursor_col();
    const int row = cursor_row();
    // A cursor outside the screen is not drawn; its pixels would fall outside the cell grid and
    // could lie beyond the buffer.
    if (col < 1 || col > TEXT_COLS || row < 1 || row > TEXT_ROWS) {
        return;
    }
    // The cursor takes the cell's foreground and is painted last, so it shows even over a
    // character that is blinked off.
    const std::uint8_t ink = text_cell(col, row).attr & FOREGROUND_MASK;
    const int first = cga ? CGA_CURSOR_FIRST_LINE : EGA_CURSOR_FIRST_LINE;
    const int last = cga ? CGA_CURSOR_LAST_LINE : EGA_CURSOR_LAST_LINE;
    for (int gy = first; gy <= last; ++gy) {
        std::uint8_t* out = frame.indices.data() +
                            std::size_t((row - 1) * cell_height + gy) * frame.width +
                            std::size_t((col - 1) * FONT_WIDTH);
        for (int gx = 0; gx < FONT_WIDTH; ++gx) {
            out[gx] = ink;
        }
    }
}

void capture_graphics(IndexedFrame& frame) {
    frame.width = SCREEN_WIDTH;
    frame.height = graphics_height();
    const std::size_t count = std::size_t(frame.width) * std::size_t(frame.height);
    // Unlike the text path, this does not clear what a reused frame held; the loop below hands
    // every row to page_row.
    frame.indices.resize(count);
    for (int i = 0; i < EGA_COLOURS; ++i) {
        frame.palette[std::size_t(i)] = palette_rgb(i);
    }
    for (int y = 0; y < frame.height; ++y) {
        page_row(
            visual_page(), y,
            std::span<std::uint8_t, SCREEN_WIDTH>(
                frame.indices.data() + std::size_t(y) * std::size_t(SCREEN_WIDTH), SCREEN_WIDTH));
    }
}

} // namespace

std::uint64_t video_generation() {
    return g_generation;
}
void mark_video_changed() {
    ++g_generation;
}

void capture_indexed_frame(IndexedFrame& frame) {
    if (video_mode() == VideoMode::GRAPHICS) {
        capture_graphics(frame);
    } else {
        capture_text(frame);
    }
}

void capture_frame(Frame& frame) {
    IndexedFrame indexed;
    capture_indexed_frame(indexed);
    colour_frame(indexed, frame);
}

void colour_frame(const IndexedFrame& indexed, Frame& frame) {
    frame.width = indexed.width;
    frame.height = indexed.height;
    frame.pixels.resize(indexed.indices.size());
    for (std::size_t i = 0; i < indexed.indices.size(); ++i) {
        // The mask keeps the lookup inside sixteen entries: an index of 0x1F would read colour 15.
        frame.pixels[i] = indexed.palette[indexed.indices[i] & 0x0F];
    }
}

} // namespace pc
