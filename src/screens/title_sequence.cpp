// The animated title: the maker's name with chirps, "PRESENTS", the warble, "KELVOX", the notice
// lines, then random tones (and on EGA a flickering "KELVOX") until a key.
#include <cstdint>

#include "base/globals.h"
#include "base/sounds.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screens/screens.h"

namespace {

const char* const MAKER_NAME = "The Kelvox Team";
const char* const PRESENTS = "PRESENTS";
const char* const GAME_NAME = "KELVOX";
const char* const TAG_LINE = "more than the mind can handle!";

constexpr int NAME_PASSES = 5;
constexpr int CGA_NAME_SIZE = 3;
constexpr int CGA_NAME_X = 50;
constexpr int CGA_NAME_Y = 10;
constexpr unsigned CGA_NAME_WAIT_MS = 250;
constexpr unsigned EGA_NAME_WAIT_MS = 75;
constexpr int EGA_NAME_COLOUR_BASE = 10; // passes in 11..15, light cyan to white
constexpr int CHIRP_START_HZ_PER_PASS = 250;
constexpr int CHIRP_END_HZ_PER_PASS = 800;
constexpr unsigned CHIRP_HOLD_MS = 15;
constexpr unsigned CHIRP_GAP_MS = 30;

constexpr int GAME_NAME_COLOUR = 0; // palette entry 0: recoloured by setbkcolor
constexpr int WARBLE_TEXT_SIZE = 12;
constexpr int TAG_LINE_SIZE = 2;
constexpr int NOTICE_SIZE = 1;
constexpr unsigned TAG_LINE_WAIT_MS = 500;

// The final wait: a random background colour 2..14 (EGA) and a random tone each step.
constexpr int FLICKER_COLOURS = 13;
constexpr int FLICKER_FIRST_COLOUR = 2;
constexpr int RANDOM_TONE_LIMIT_HZ = 24000;
constexpr unsigned FLICKER_STEP_MS = 15;

struct Placed {
    int colour;
    int size;
    int x;
    int y;
};

// Everything after the maker's name, for one adapter.
struct TitleLayout {
    int fill_bottom; // the fill covers the whole screen
    int background;  // palette entry 0 after the fill
    Placed presents;
    Placed game_name;
    Placed tag_line;
};

constexpr int FILL_COLOUR = 1;
constexpr int FILL_RIGHT = 649; // beyond the right edge; the library clips

constexpr TitleLayout EGA_TITLE{.fill_bottom = 349,
                                .background = 15,
                                .presents = {5, 2, 260, 80},
                                .game_name = {GAME_NAME_COLOUR, 13, 15, 110},
                                .tag_line = {14, TAG_LINE_SIZE, 84, 215}};
constexpr TitleLayout CGA_TITLE{.fill_bottom = 199,
                                .background = 0,
                                .presents = {0, 1, 290, 40},
                                .game_name = {GAME_NAME_COLOUR, 12, 40, 59},
                                .tag_line = {0, TAG_LINE_SIZE, 84, 146}};

// The notice lines in size 1: the distribution notice in three pieces on one line (the middle
// one stands out on EGA), then the rights line and the maker's address.
struct NoticeLine {
    const char* text;
    int ega_colour;
    int x;
    int ega_y;
    int cga_y;
};

constexpr int CGA_NOTICE_COLOUR = 0;

constexpr NoticeLine NOTICE_LINES[] = {
    {"This game is yours to copy", 3, 35, 290, 165},
    {" AT NO CHARGE.", 4, 244, 290, 165},
    {" Details on the closing screen.", 3, 356, 290, 165},
    {"(C) The Kelvox Team, All Rights Reserved.", 2, 150, 310, 173},
    {"12 Pixel Lane, Unit 404", 2, 229, 319, 181},
    {"Upper Wormsby, KV 01987", 2, 226, 328, 189},
};

void draw(const Placed& placed, const char* text) {
    setcolor(placed.colour);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, placed.size);
    outtextxy(placed.x, placed.y, text);
}

// Pass i of the name: on EGA ever larger, further down and to the left; on CGA the same place in
// colour 0 (shown) or 1 (wiped out), so that it blinks.
void draw_name_pass(int i) {
    if (on_cga()) {
        draw({i % 2 == 1 ? 0 : 1, CGA_NAME_SIZE, CGA_NAME_X, CGA_NAME_Y}, MAKER_NAME);
        delay(CGA_NAME_WAIT_MS);
    } else {
        draw({EGA_NAME_COLOUR_BASE + i, i, 80 - 5 * i * i, i * (i + 4)}, MAKER_NAME);
        delay(EGA_NAME_WAIT_MS);
    }
}

// A rising sweep with no wait between the steps: the speaker's own cost sets its length.
void chirp(int i) {
    for (int tone_hz = CHIRP_START_HZ_PER_PASS * i + 2; tone_hz <= CHIRP_END_HZ_PER_PASS * i - 1;
         ++tone_hz)
        sound_if_on(tone_hz);
    delay(CHIRP_HOLD_MS);
    nosound();
    delay(CHIRP_GAP_MS);
}

void flicker_until_key() {
    while (!kbhit()) {
        if (!on_cga())
            setbkcolor(random_below(FLICKER_COLOURS) + FLICKER_FIRST_COLOUR);
        sound_if_on(random_below(RANDOM_TONE_LIMIT_HZ));
        delay(FLICKER_STEP_MS);
        idle_counter = static_cast<std::int16_t>(idle_counter + 1);
    }
}

} // namespace

void play_title_sequence() {
    const TitleLayout& layout = on_cga() ? CGA_TITLE : EGA_TITLE;
    setgraphmode(profile.graph_mode);
    setbkcolor(FILL_COLOUR);
    setfillstyle(SOLID_FILL, FILL_COLOUR);
    bar(0, 0, FILL_RIGHT, layout.fill_bottom);
    setbkcolor(layout.background);

    for (int i = 1; i <= NAME_PASSES; ++i) {
        draw_name_pass(i);
        chirp(i);
    }
    dos::sleep(1);
    draw(layout.presents, PRESENTS);
    dos::sleep(1);

    settextstyle(DEFAULT_FONT, HORIZ_DIR, WARBLE_TEXT_SIZE);
    setcolor(GAME_NAME_COLOUR);
    warble_sound();
    draw(layout.game_name, GAME_NAME);
    draw(layout.tag_line, TAG_LINE);
    delay(TAG_LINE_WAIT_MS);

    for (const NoticeLine& line : NOTICE_LINES)
        draw({on_cga() ? CGA_NOTICE_COLOUR : line.ega_colour, NOTICE_SIZE, line.x,
              on_cga() ? line.cga_y : line.ega_y},
             line.text);

    while (kbhit())
        getch();
    flicker_until_key();
    nosound();
    getch();
}
