// The graphics library's drivers, modes, pages and palette.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/graphics_state.h"
#include "platform/plane_rows.h"
#include "platform/standard_colours.h"
#include "platform/textscreen.h"

namespace pc {
namespace {

constexpr std::uint32_t CGA_FOREGROUND_RGB = 0xFFFFFF;
constexpr int EGA_MAX_COLOUR = 15;
constexpr int CGA_MAX_COLOUR = 1;

// The one library state, also used by the drawing code through gfx::state(); the functions below
// keep its fields consistent with each other.
gfx::State& g_state = gfx::the_state;

// A byte's 8 bits as 8 bytes of 0 or 1 in memory, the leftmost pixel first.
constexpr std::array<std::uint64_t, 256> SPREAD = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned pixel = 0; pixel < 8; ++pixel) {
            // A shift of 0 reaches the first byte in memory on a little-endian machine but the
            // last on a big-endian one, so the lane is mirrored there. On little-endian, 0x80
            // gives 1 and 0x01 gives 1 << 56.
            const unsigned lane = std::endian::native == std::endian::little ? pixel : 7 - pixel;
            table[byte] |= std::uint64_t((byte >> (7 - pixel)) & 1U) << (8 * lane);
        }
    }
    return table;
}();

// Index into driver_registered, or -1 for anything else, DETECT included; callers must test the
// sign before indexing.
int driver_slot(int driver) {
    if (driver == EGA) {
        return 0;
    }
    if (driver == CGA) {
        return 1;
    }
    return -1;
}

// Relies on cga and the page sizes that initgraph sets first. The fill keeps each buffer's size,
// so an empty second page stays empty.
void enter_graphics() {
    auto& s = g_state;
    for (auto& p : s.page) {
        std::fill(p.begin(), p.end(), std::uint8_t{0});
    }
    s.graphics_on = true;
    s.background = 0;
    s.colour = s.cga ? CGA_MAX_COLOUR : EGA_MAX_COLOUR;
    s.fill_pattern = SOLID_FILL;
    s.fill_colour = s.colour;
    s.text_size = 1;
    s.active = 0;
    s.visual = 0;
    mark_video_changed();
}

} // namespace

namespace gfx {

// Reduces a colour to the bits the planes can hold: 18 becomes 2 on EGA and 1 on CGA.
std::uint8_t pixel_value(int colour) {
    if (g_state.cga) {
        return colour != 0 ? 1 : 0;
    }
    return static_cast<std::uint8_t>(colour & EGA_MAX_COLOUR);
}

// Drawing on the hidden page needs no refresh; setvisualpage reports the change when that page is
// shown.
void active_page_drawn() {
    if (g_state.graphics_on && g_state.active == g_state.visual) {
        mark_video_changed();
    }
}

} // namespace gfx

VideoMode video_mode() {
    return g_state.graphics_on ? VideoMode::GRAPHICS : VideoMode::TEXT;
}
int graphics_height() {
    return g_state.height;
}
int active_page() {
    return g_state.active;
}
int visual_page() {
    return g_state.visual;
}

std::uint8_t page_pixel(int page, int x, int y) {
    const auto& s = g_state;
    if (!s.open || page < 0 || page >= s.pages || x < 0 || x >= SCREEN_WIDTH || y < 0 ||
        y >= s.height) {
        return 0;
    }
    std::uint8_t value = 0;
    for (int plane = 0; plane < s.planes; ++plane) {
        // Bit 7 is the leftmost pixel: x = 10 reads byte 1, shifted right by 5. Plane p then
        // supplies bit p of the index.
        const unsigned byte = gfx::plane_row(page, y, plane)[x / 8];
        value = std::uint8_t(value | (((byte >> unsigned(7 - x % 8)) & 1U) << unsigned(plane)));
    }
    return value;
}

void page_row(int page, int y, std::span<std::uint8_t, SCREEN_WIDTH> indices) {
    const auto& s = g_state;
    if (!s.open || page < 0 || page >= s.pages || y < 0 || y >= s.height) {
        std::fill(indices.begin(), indices.end(), std::uint8_t{0});
        return;
    }
    const std::uint8_t* row = gfx::plane_row(page, y, 0);
    std::uint8_t* out = indices.data();
    if (s.planes == gfx::EGA_PLANES) {
        constexpr int P = gfx::ROW_BYTES; // from one plane's row to the next one's
        for (int b = 0; b < gfx::ROW_BYTES; ++b, out += 8) {
            // Each lane holds only 0 or 1, so shifting by up to 3 stays inside its byte and eight
            // indices are built at once. A pixel set in planes 0 and 2 gives 1 | 4 = 5.
            const std::uint64_t lanes = SPREAD[row[b]] | SPREAD[row[b + P]] << 1 |
                                        SPREAD[row[b + 2 * P]] << 2 | SPREAD[row[b + 3 * P]] << 3;
            std::memcpy(out, &lanes, sizeof lanes);
        }
        return;
    }
    // With a single plane the spread bits already are the indices.
    for (int b = 0; b < gfx::ROW_BYTES; ++b, out += 8)
        std::memcpy(out, &SPREAD[row[b]], sizeof(std::uint64_t));
}

// Entry 0 follows setbkcolor in both modes. The mask keeps the lookup in range, so index 16 reads
// entry 0.
std::uint32_t palette_rgb(int index) {
    const int entry = index & EGA_MAX_COLOUR;
    if (entry == 0) {
        return STANDARD_RGB[std::size_t(g_state.background)];
    }
    return g_state.cga ? CGA_FOREGROUND_RGB : STANDARD_RGB[std::size_t(entry)];
}

void reset_graphics() {
    g_state = gfx::State{};
}

} // namespace pc

using pc::g_state;

int registerbgidriver(int driver) {
    const int slot = pc::driver_slot(driver);
    if (slot < 0) {
        return grInvalidDriver;
    }
    g_state.driver_registered[slot] = true;
    return driver;
}

// A failure returns before anything but the result and *driver is changed, so a library already
// open keeps its mode and pages.
void initgraph(int* driver, int* mode, const char* /*path*/) {
    auto& s = g_state;
    int chosen = *driver;
    if (chosen == DETECT) {
        // EGA wins when the machine has both adapters.
        if (pc::backend().has_adapter(pc::Adapter::EGA)) {
            chosen = EGA;
        } else if (pc::backend().has_adapter(pc::Adapter::CGA)) {
            chosen = CGA;
        } else {
            s.result = grNotDetected;
            *driver = grNotDetected;
            return;
        }
        *mode = chosen == EGA ? EGAHI : CGAHI;
    }
    // A detected driver passes through here too: finding the adapter is not enough if its driver
    // was never registered.
    const int slot = pc::driver_slot(chosen);
    if (slot < 0 || !s.driver_registered[slot]) {
        s.result = grInvalidDriver;
        *driver = grInvalidDriver;
        return;
    }
    if (!pc::backend().has_adapter(chosen == EGA ? pc::Adapter::EGA : pc::Adapter::CGA)) {
        s.result = grNotDetected;
        *driver = grNotDetected;
        return;
    }
    *driver = chosen;
    s.open = true;
    s.cga = chosen == CGA;
    s.height = s.cga ? pc::CGA_HEIGHT : pc::EGA_HEIGHT;
    s.pages = s.cga ? 1 : pc::EGA_PAGES;
    s.planes = s.cga ? 1 : pc::gfx::EGA_PLANES;
    const std::size_t page_bytes =
        std::size_t(pc::gfx::ROW_BYTES) * std::size_t(s.planes) * std::size_t(s.height);
    // Both buffers are set on every call, so going from EGA to CGA empties the second one. The
    // slack lies past the last row and is not counted in page_bytes.
    for (int p = 0; p < 2; ++p) {
        s.page[std::size_t(p)].assign(p < s.pages ? page_bytes + pc::gfx::PAGE_SLACK_BYTES : 0, 0);
    }
    s.result = grOk;
    // Comes last because it clears the buffers just sized and picks the maximum colour from cga.
    pc::enter_graphics();
}

int graphresult() {
    const int result = g_state.result;
    g_state.result = grOk;
    return result;
}

void closegraph() {
    restorecrtmode();
    // Buffers, height and registrations remain; this flag is what makes drawing and page reads
    // stop.
    g_state.open = false;
}

// The mode argument is ignored: size and planes stay as initgraph chose them. Calling it while
// already in graphics clears the pages again.
void setgraphmode(int /*mode*/) {
    if (g_state.open) {
        pc::enter_graphics();
    }
}

void restorecrtmode() {
    if (!g_state.graphics_on) {
        return;
    }
    // Cleared before the calls below, so video_mode() already answers TEXT during them.
    g_state.graphics_on = false;
    pc::text_mode_set();
    pc::mark_video_changed();
}

void cleardevice() {
    auto& s = g_state;
    if (!s.open) {
        return;
    }
    // Needs only an open library, so the page is cleared even while the text mode shows.
    auto& p = s.page[std::size_t(s.active)];
    std::fill(p.begin(), p.end(), std::uint8_t{0});
    pc::gfx::active_page_drawn();
}

void setbkcolor(int colour) {
    // Masked because palette_rgb indexes the colour table with it directly. A value set in text
    // mode is lost on entering graphics, which resets it to 0.
    g_state.background = colour & pc::EGA_MAX_COLOUR;
    if (g_state.graphics_on) {
        pc::mark_video_changed();
    }
}

void setcolor(int colour) {
    // Stored as given; pixel_value reduces it when something is drawn.
    g_state.colour = colour;
}

void setfillstyle(int pattern, int colour) {
    // Not checked here: the drawing code treats an unknown pattern as solid.
    g_state.fill_pattern = pattern;
    g_state.fill_colour = colour;
}

void settextstyle(int /*font*/, int /*direction*/, int size) {
    // The upper bound also protects the glyph code, whose widened row has room for MAX_TEXT_SIZE
    // bytes, one per unit of size.
    g_state.text_size = std::clamp(size, 1, pc::gfx::MAX_TEXT_SIZE);
}

void setactivepage(int page) {
    // Drawing uses the active page as an index without checking it again, so bad numbers must stop
    // here.
    if (page >= 0 && page < g_state.pages) {
        g_state.active = page;
    }
}

void setvisualpage(int page) {
    // Selecting the page already shown causes no redraw.
    if (page >= 0 && page < g_state.pages && page != g_state.visual) {
        g_state.visual = page;
        if (g_state.graphics_on) {
            pc::mark_video_changed();
        }
    }
}
