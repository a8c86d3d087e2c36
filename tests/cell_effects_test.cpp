// What entering each kind of cell does, each on a small board set up for it.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "game/board_effects.h"
#include "game/effects.h"
#include "game/game_loop.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "support/game_fixture.h"

namespace {

using gametest::Display;
using gametest::fill_board;
using gametest::GameTest;
using gametest::heard;
using gametest::image_at;
using gametest::tones_hz;

// A seed whose first random_below(n) gives value.
unsigned seed_for_first(int n, int value) {
    // Tries the seeds in turn and returns the first that fits, or 0 when none does. The search
    // leaves the generator in a used state, so callers seed it again with the result before
    // running the effect.
    for (unsigned seed = 0; seed < 0x10000; ++seed) {
        dos::srand(seed);
        if (random_below(n) == value)
            return seed;
    }
    return 0;
}

// Tests that do not call start() rely on the state the base fixture sets up; their numbers assume
// 18 rows, level 1 and 4 worms. Those with several cases call start() for each one, so that no
// board, score or tone carries over.
class CellEffectsTest : public GameTest {
  protected:
    // The worm at (col, row) on a cell of this kind, as move_worm leaves it before the effect.
    void head_on(int col, int row, std::int8_t kind) {
        // Only the board is changed and nothing is drawn, so a later image_at on this cell shows
        // what the effect itself drew.
        game.worm_col = std::int16_t(col);
        game.worm_row = std::int16_t(row);
        board.at(col, row) = kind;
    }
    // Follows the current profile, so the same count covers 18 rows on EGA and 14 on CGA.
    int count(std::int8_t kind) const {
        int n = 0;
        for (int row = 0; row < profile.board_rows; ++row)
            for (int col = 0; col < BOARD_COLS; ++col)
                n += board.at(col, row) == kind;
        return n;
    }
    // A key waiting for the game-over wait.
    void answer_the_banner() { ASSERT_TRUE(pc::keyboard_push({' ', 0x39})); }
    std::uint32_t background_rgb() const { return pc::palette_rgb(0); }
};

// One descent from level 1. The wipe passes over BARREN_AREA, and the head's cell ends as that
// kind too, so two of the 414 cells are not emptied.
TEST_F(CellEffectsTest, TransportWipesAndLeavesBarrenArea) {
    board.at(2, 3) = DEMON;
    board.at(7, 0) = WORM_TRAIL;
    board.at(20, 17) = BARREN_AREA;
    head_on(5, 5, TRANSPORT);
    apply_cell_effect();
    EXPECT_EQ(board.at(5, 5), BARREN_AREA);
    EXPECT_EQ(image_at(5, 5), BARREN_AREA);
    EXPECT_EQ(board.at(20, 17), BARREN_AREA);
    EXPECT_EQ(count(BARREN_AREA), 2);
    EXPECT_EQ(count(EMPTY_SPACE), 23 * 18 - 2);
    EXPECT_EQ(image_at(2, 3), EMPTY_SPACE);
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.level_in_cycle, 2);
    EXPECT_EQ(game.forcefields, 1);
    EXPECT_EQ(game.pause_available, 1);
    // A wipe earns the level for each row, and here it is still the old level, 1: the wipe is
    // scored before the level goes up.
    EXPECT_EQ(game.score, 18u * 1u);
    EXPECT_EQ(game.safelane_col, 22);
    // The wipe's tone climbs from 100 Hz, one step per wiped cell.
    const std::vector<int> tones = tones_hz(backend_.speaker);
    // 414 cells less the two barren ones leaves 412 tones.
    ASSERT_EQ(tones.size(), 23u * 18u - 2u);
    EXPECT_EQ(tones.front(), 100);
    EXPECT_EQ(tones.back(), 756);
}

// Calls wipe_board directly, without a descent. With sound the score is rows times level, 18 * 7 =
// 126 on EGA and 14 * 7 = 98 on CGA; without sound there is neither score nor tone.
TEST_F(CellEffectsTest, WipeToneClimbsWithTheAdaptersRows) {
    struct Case {
        Display display;
        const char* name;
        int with_sound;
        int rows;
        int last_tone_hz; // 0: silent
    };
    const Case cases[] = {{Display::EGA, "EGA", 1, 18, 756},
                          {Display::CGA, "CGA", 1, 14, 508},
                          {Display::CGA, "CGA silent", 0, 14, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.display);
        game.level = 7;
        fill_board(DEMON);
        board.at(3, 2) = BARREN_AREA;
        wipe_board(c.with_sound);
        EXPECT_EQ(count(EMPTY_SPACE), 23 * c.rows - 1);
        EXPECT_EQ(board.at(3, 2), BARREN_AREA);
        EXPECT_EQ(game.score, c.with_sound ? std::uint32_t(c.rows * 7) : 0u);
        const std::vector<int> tones = tones_hz(backend_.speaker);
        if (c.last_tone_hz == 0) {
            EXPECT_TRUE(tones.empty());
            // The checks below read front() and back(), which an empty vector does not have.
            continue;
        }
        ASSERT_EQ(int(tones.size()), 23 * c.rows - 1) << "no tone for the BARREN_AREA cell";
        EXPECT_EQ(tones.front(), 100);
        EXPECT_EQ(tones.back(), heard({c.last_tone_hz}).front());
        EXPECT_FALSE(pc::speaker_on());
    }
}

// Six descents in a row, each scored at the level it leaves: 3 + 4 + 5 + 6 + 7 + 8 = 33, times 14
// rows, gives 462. Forcefields would reach 13 from 7 but for the limit.
TEST_F(CellEffectsTest, SuperTransportIsSixDescents) {
    start(Display::CGA);
    game.level = 3;
    game.level_in_cycle = 3;
    game.forcefields = 7;
    head_on(1, 1, SUPER_TRANSPORT);
    apply_cell_effect();
    EXPECT_EQ(game.level, 9);
    EXPECT_EQ(game.level_in_cycle, 9);
    EXPECT_EQ(game.forcefields, 10) << "stops at 10";
    EXPECT_EQ(game.pause_available, 6);
    EXPECT_EQ(game.score, 14u * (6u * 3u + 15u));
    EXPECT_EQ(board.at(1, 1), BARREN_AREA);
}

// Each case is one descent, named by the level it leaves. The lane stays put from 28 to 29, moves
// one column left from 29 to 30 and from 33 to 34, and is drawn at random from 34 to 35.
TEST_F(CellEffectsTest, SafelaneStepsAndJumps) {
    struct Case {
        int level_before;
        int safelane_before;
        int safelane_after;
    };
    // Lies outside the columns 0 to 22, so it cannot be taken for a real lane.
    constexpr int RANDOM = 99;
    // Level 50 to 51 starts a new cycle, which keeps the lane; level 79 to 80 takes it below 0.
    const Case cases[] = {{28, 22, 22},     {29, 22, 21}, {33, 18, 17},
                          {34, 17, RANDOM}, {50, 5, 5},   {79, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level_before);
        start(Display::EGA);
        game.level = std::int16_t(c.level_before);
        // Puts the level into a cycle of 50: 50 stays 50, while 79 becomes (79 - 1) % 50 + 1 = 29,
        // which is why that case steps just as level 29 does.
        game.level_in_cycle = std::int16_t((c.level_before - 1) % 50 + 1);
        game.safelane_col = std::int16_t(c.safelane_before);
        board.at(3, 4) = BARREN_AREA;
        head_on(3, 5, TRANSPORT);
        // The generator is seeded twice alike: the first draw foretells the column, the second
        // seeding lets descend_levels draw the same one. This holds only while the lane is the
        // first number the descent draws.
        dos::srand(1000);
        const int random_col = random_below(23);
        dos::srand(1000);
        descend_levels(1);
        const int expected = c.safelane_after == RANDOM ? random_col : c.safelane_after;
        EXPECT_EQ(game.safelane_col, expected);
    }
}

// Leaving level 34 draws a new lane, and the seed makes it column 6, where the head is. The lane
// loses even its BARREN_AREA, which a wipe would have left.
TEST_F(CellEffectsTest, NewSafelaneClearsItsColumnUnderTheHead) {
    const unsigned seed = seed_for_first(23, 6);
    game.level = 34;
    game.level_in_cycle = 34;
    board.at(6, 0) = BARREN_AREA;
    head_on(6, 9, TRANSPORT);
    dos::srand(seed);
    descend_levels(1);
    EXPECT_EQ(game.safelane_col, 6);
    EXPECT_EQ(board.at(6, 0), EMPTY_SPACE);
    // Board and screen differ here: the cell is empty for the rules, yet the picture still shows
    // BARREN_AREA, because the head's cell is drawn after the lane is cleared.
    EXPECT_EQ(board.at(6, 9), EMPTY_SPACE);
    EXPECT_EQ(image_at(6, 9), BARREN_AREA) << "the descent's last drawing";
    EXPECT_EQ(image_at(6, 0), EMPTY_SPACE);
}

// 9 is the highest that random_below(10) gives, and it stands for the largest award, 1000 points.
// The cell then shows image 25.
TEST_F(CellEffectsTest, PalmtreeTopAward) {
    const unsigned seed = seed_for_first(10, 9);
    head_on(4, 4, PALMTREE);
    dos::srand(seed);
    apply_cell_effect();
    EXPECT_EQ(game.score, 1000u);
    EXPECT_EQ(image_at(4, 4), 25);
    EXPECT_EQ(tones_hz(backend_.speaker), heard({2000}));
    EXPECT_TRUE(pc::speaker_on()) << "left on for the tick's click";
}

// Objects step down one kind: PIGMAN becomes empty and PRE_BARREN_AREA becomes CROSS, while
// BARREN_AREA and CLEAR_TRAIL stay. The head's own cell takes part as well, so DOWN_ARROW ends as
// PALMTREE.
TEST_F(CellEffectsTest, DownArrowTakesObjectsOneKindBack) {
    board.at(0, 0) = PIGMAN;
    board.at(1, 0) = BARREN_AREA;
    board.at(2, 0) = CLEAR_TRAIL;
    board.at(3, 0) = PRE_BARREN_AREA;
    head_on(10, 10, DOWN_ARROW);
    dos::srand(3);
    apply_cell_effect();
    EXPECT_EQ(board.at(0, 0), EMPTY_SPACE);
    EXPECT_EQ(board.at(1, 0), BARREN_AREA);
    EXPECT_EQ(board.at(2, 0), CLEAR_TRAIL);
    EXPECT_EQ(board.at(3, 0), CROSS);
    EXPECT_EQ(board.at(10, 10), PALMTREE);
    EXPECT_EQ(image_at(10, 10), PALMTREE);
    // Three objects change, counting the head's cell, and each earns at most 4 points, so the
    // bound is 12.
    EXPECT_LE(game.score, 3u * 4u);
    // One tone per cell, the number drawn whatever the sound, three more for the points.
    const int next = dos::rand();
    // Counts the draws by replay: from the same seed, 414 + 3 = 417 numbers are thrown away, and
    // the next must equal the one that followed the effect. An extra or missing draw would shift
    // every later random event.
    dos::srand(3);
    for (int i = 0; i < 23 * 18 + 3; ++i)
        dos::rand();
    EXPECT_EQ(next, dos::rand());
}

// Below ten worms the cell gives one worm, 3000 points and two tones over 400 ms. At ten it does
// nothing at all: no points, no sound and no wait.
TEST_F(CellEffectsTest, ExtramanUpToTenWorms) {
    struct Case {
        int worms;
        int worms_after;
        std::uint32_t score;
        std::vector<int> tones;
    };
    const Case cases[] = {{4, 5, 3000, {400, 3500}}, {9, 10, 3000, {400, 3500}}, {10, 10, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worms);
        start(Display::EGA);
        game.worms_left = std::int16_t(c.worms);
        head_on(8, 8, EXTRAMAN);
        const pc::Nanoseconds start_ns = pc::now_ns();
        apply_cell_effect();
        EXPECT_EQ(game.worms_left, c.worms_after);
        EXPECT_EQ(game.score, c.score);
        EXPECT_EQ(tones_hz(backend_.speaker), heard(c.tones));
        EXPECT_NEAR(elapsed_ms_since(start_ns), c.tones.empty() ? 0.0 : 400.0, 0.5);
    }
}

// The number of worms to take, k, is drawn from 0 to 3, but the loss ends with the last worm: k =
// 3 with 2 worms makes two buzzes, then the game is over.
TEST_F(CellEffectsTest, DemonTakesUpToThreeWormsAndStopsAtTheLast) {
    struct Case {
        int k;
        int worms;
        int worms_after;
        int game_over;
    };
    const Case cases[] = {{0, 4, 4, 0}, {2, 4, 2, 0}, {3, 4, 1, 0}, {3, 2, 0, 1}, {3, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " with " << c.worms << " worms");
        start(Display::EGA);
        game.worms_left = std::int16_t(c.worms);
        board.at(0, 0) = PIGMAN;
        head_on(8, 8, DEMON);
        // Pushed in every case, though only those that end the game wait for it; without a key the
        // banner would have nothing to read.
        answer_the_banner();
        dos::srand(seed_for_first(4, c.k));
        const pc::Nanoseconds start_ns = pc::now_ns();
        apply_cell_effect();
        EXPECT_EQ(game.worms_left, c.worms_after);
        EXPECT_EQ(game.game_over, c.game_over);
        EXPECT_EQ(board.at(0, 0), PIGMAN) << "a Demon wipes nothing";
        EXPECT_EQ(board.at(8, 8), DEMON);
        const int buzzes = c.worms - c.worms_after;
        const double banner_ms = c.game_over ? 1000.0 : 0.0;
        // Each worm lost takes 240 ms and the banner 1000 ms, so k = 3 with 2 worms comes to 480 +
        // 1000 = 1480 ms.
        EXPECT_NEAR(elapsed_ms_since(start_ns), 240.0 * buzzes + banner_ms, 10.0);
    }
}

// Only WORM_TRAIL turns to BARREN_AREA; CLEAR_TRAIL and the island's own cell keep their kinds.
// Two trail cells are set so that the time and the tones can be checked as twice those of one
// cell.
TEST_F(CellEffectsTest, SunnyIslandTurnsTheTrailBarren) {
    board.at(4, 5) = WORM_TRAIL;
    board.at(4, 6) = WORM_TRAIL;
    board.at(9, 9) = CLEAR_TRAIL;
    head_on(4, 7, SUNNY_ISLAND);
    const pc::Nanoseconds start_ns = pc::now_ns();
    apply_cell_effect();
    EXPECT_EQ(board.at(4, 5), BARREN_AREA);
    EXPECT_EQ(board.at(4, 6), BARREN_AREA);
    EXPECT_EQ(image_at(4, 6), BARREN_AREA);
    EXPECT_EQ(board.at(9, 9), CLEAR_TRAIL);
    EXPECT_EQ(board.at(4, 7), SUNNY_ISLAND);
    EXPECT_EQ(game.score, 16u);
    // Fifteen waits of s / 3 ms (s = 100, 93, ..., 2) come to 250 ms for each converted cell.
    EXPECT_NEAR(elapsed_ms_since(start_ns), 2 * 250.0, 2.0);
    const std::vector<int> tones = tones_hz(backend_.speaker);
    // Fifteen tones for each of the two cells, at ten times s: 1000 Hz for s = 100 down to 20 Hz
    // for s = 2.
    ASSERT_EQ(tones.size(), 30u);
    EXPECT_EQ(tones[0], 1000);
    EXPECT_EQ(tones[14], 20);
}

// Starts from a board full of BARREN_AREA, which a wipe leaves alone, to show that the cross does
// clear it. The head's whole row and column become CLEAR_TRAIL, and the cell diagonal to the head
// must not change.
TEST_F(CellEffectsTest, CrossClearsThroughBarrenArea) {
    fill_board(BARREN_AREA);
    head_on(5, 7, CROSS);
    // The twenty tones after srand(11), each drawn before its wait (none is too low to sound).
    const std::vector<int> expected_tones = {348,  1940, 1740, 2203, 2237, 1571, 2267,
                                             676,  1204, 1158, 1380, 2455, 631,  2281,
                                             2557, 692,  131,  160,  821,  1534};
    dos::srand(11);
    apply_cell_effect();
    for (int row = 0; row < 18; ++row) {
        EXPECT_EQ(board.at(5, row), CLEAR_TRAIL) << "row " << row;
        // CLEAR_TRAIL looks like an empty cell on the screen, so only the board tells the two
        // apart.
        EXPECT_EQ(image_at(5, row), EMPTY_SPACE);
    }
    for (int col = 0; col < 23; ++col)
        EXPECT_EQ(board.at(col, 7), CLEAR_TRAIL) << "col " << col;
    EXPECT_EQ(board.at(6, 8), BARREN_AREA);
    EXPECT_EQ(game.score, 4000u);
    const std::vector<int> tones = tones_hz(backend_.speaker);
    ASSERT_EQ(tones.size(), expected_tones.size());
    // The speaker cannot sound every frequency exactly, so each tone may be off by one percent
    // plus 1 Hz: 2 Hz at 131, 26 Hz at 2557.
    for (std::size_t i = 0; i < tones.size(); ++i)
        EXPECT_NEAR(tones[i], expected_tones[i], expected_tones[i] / 100 + 1) << "tone " << i;
    EXPECT_FALSE(pc::speaker_on());
}

// Sound off must not change the game's random course: the twenty tone numbers are drawn and
// dropped, and the twenty waits are still kept.
TEST_F(CellEffectsTest, CrossDrawsItsNumbersWhenSilent) {
    sound_on = 0;
    head_on(5, 7, CROSS);
    dos::srand(11);
    const pc::Nanoseconds start_ns = pc::now_ns();
    apply_cell_effect();
    // After srand(11) the twenty waits of random_below(n) + 1 ms, n = 20..1, come to 121 ms,
    // and the forty draws leave 9690 as the next rand().
    EXPECT_NEAR(elapsed_ms_since(start_ns), 121.0, 0.5);
    EXPECT_EQ(dos::rand(), 9690);
    EXPECT_TRUE(tones_hz(backend_.speaker).empty());
}

// The effect reaches each PRE_BARREN_AREA on the board, the head's cell included. Three cells
// therefore give 1500 points, 3 * 1260 = 3780 ms and 3 * 69 = 207 tones.
TEST_F(CellEffectsTest, PreBarrenFlashesAndClears) {
    board.at(0, 0) = PRE_BARREN_AREA;
    board.at(22, 17) = PRE_BARREN_AREA;
    head_on(11, 4, PRE_BARREN_AREA);
    const pc::Nanoseconds start_ns = pc::now_ns();
    apply_cell_effect();
    EXPECT_EQ(count(PRE_BARREN_AREA), 0);
    EXPECT_EQ(board.at(11, 4), EMPTY_SPACE);
    EXPECT_EQ(image_at(22, 17), EMPTY_SPACE);
    EXPECT_EQ(game.score, 1500u);
    EXPECT_NEAR(elapsed_ms_since(start_ns), 3 * 1260.0, 10.0);
    // 70 tones a cell, but for the last flash's 10 Hz, which the speaker ignores.
    const std::vector<int> tones = tones_hz(backend_.speaker);
    ASSERT_EQ(tones.size(), 3u * 69u);
    EXPECT_EQ(std::vector<int>(tones.begin(), tones.begin() + 2), heard({350, 3500}));
}

// With worms left, a loss empties the board but for the head's cell, which becomes BARREN_AREA.
// Sound is off, so the wipe's points do not blur the score.
TEST_F(CellEffectsTest, LosingAWormWipesTheBoard) {
    sound_on = 0;
    board.at(1, 1) = CROSS;
    head_on(6, 6, PIGMAN);
    apply_cell_effect();
    EXPECT_EQ(game.worms_left, 3);
    EXPECT_EQ(game.game_over, 0);
    EXPECT_EQ(board.at(1, 1), EMPTY_SPACE);
    EXPECT_EQ(board.at(6, 6), BARREN_AREA);
    EXPECT_EQ(image_at(6, 6), BARREN_AREA);
    EXPECT_EQ(game.score, 0u) << "a silent wipe earns nothing";
}

// The last worm takes another path: the board is kept as it was, game_over is set and the banner
// waits for a key.
TEST_F(CellEffectsTest, LastWormShowsTheBanner) {
    for (const Display display : {Display::EGA, Display::CGA}) {
        SCOPED_TRACE(display == Display::EGA ? "EGA" : "CGA");
        start(display);
        sound_on = 0;
        game.worms_left = 1;
        board.at(1, 1) = CROSS;
        head_on(6, 6, WORM_TRAIL);
        // Read before the effect, since the banner gives the background, entry 0, the colour of
        // entry 6.
        const std::uint32_t brown = pc::palette_rgb(6);
        answer_the_banner();
        const pc::Nanoseconds start_ns = pc::now_ns();
        apply_cell_effect();
        EXPECT_EQ(game.worms_left, 0);
        EXPECT_EQ(game.game_over, 1);
        EXPECT_EQ(board.at(1, 1), CROSS) << "no wipe after the last worm";
        EXPECT_EQ(image_at(6, 6), BARREN_AREA);
        EXPECT_EQ(pc::keyboard_buffered(), 0) << "the banner waited for the key";
        EXPECT_NEAR(elapsed_ms_since(start_ns), 1200.0 + 1000.0, 5.0);
        if (display == Display::EGA) {
            EXPECT_EQ(background_rgb(), brown);
            // The banner's text at y 160 in yellow, within its dotted red box.
            bool yellow = false;
            for (int x = 256; x < 368; ++x)
                for (int y = 160; y < 168; ++y)
                    yellow = yellow || pc::page_pixel(pc::active_page(), x, y) == 14;
            EXPECT_TRUE(yellow);
        }
    }
}

// Finds the box and its text by probing pixels instead of comparing a whole picture, so the same
// steps serve both adapters.
TEST_F(CellEffectsTest, BannerSitsWhereEachAdapterPutsIt) {
    struct Case {
        Display display;
        const char* name;
        int box_top;
        int box_bottom;
        int text_y;
        int fill_colour; // -1 where every ink shows alike
        int text_colour;
    };
    const Case cases[] = {{Display::EGA, "EGA", 150, 180, 160, 4, 14},
                          {Display::CGA, "CGA", 72, 103, 84, -1, -1}};
    const std::uint32_t brown = pc::palette_rgb(6);
    constexpr int BOX_DEPTH = 12;
    // A column clear of the box's slanted edges and of the head's cell.
    constexpr int PROBE_X = 300;
    const auto lit = [](int x, int y) { return pc::page_pixel(pc::active_page(), x, y) != 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.display);
        sound_on = 0;
        game.worms_left = 1;
        head_on(6, 6, PIGMAN);
        answer_the_banner();
        apply_cell_effect();
        EXPECT_EQ(background_rgb(), brown);
        // Below the status line the probe meets the top face's back edge, then the box.
        std::vector<int> rows;
        // Starts at y 10 to stay below the status line. The lit rows come out in order: on EGA 138
        // for the back edge (150 - 12), then 150 for the top, and 180 as the last.
        for (int y = 10; y < pc::graphics_height(); ++y)
            if (lit(PROBE_X, y))
                rows.push_back(y);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0], c.box_top - BOX_DEPTH);
        EXPECT_EQ(rows[1], c.box_top);
        EXPECT_EQ(rows.back(), c.box_bottom);
        if (c.fill_colour >= 0) {
            EXPECT_EQ(pc::page_pixel(pc::active_page(), PROBE_X, c.box_top + 2), c.fill_colour);
        }
        // The dotted fill leaves every odd row empty: what lights one is the text.
        int text_top = pc::graphics_height();
        int text_bottom = -1;
        // The | 1 gives the first odd row, 151 for a top of 150 and 73 for 72, and steps of 2 keep
        // to odd rows.
        for (int y = c.box_top | 1; y < c.box_bottom; y += 2)
            for (int x = 257; x < 368; ++x)
                if (lit(x, y)) {
                    text_top = std::min(text_top, y);
                    text_bottom = std::max(text_bottom, y);
                    if (c.text_colour >= 0) {
                        EXPECT_EQ(pc::page_pixel(pc::active_page(), x, y), c.text_colour)
                            << "at " << x << ", " << y;
                    }
                }
        ASSERT_LE(text_top, text_bottom) << "no text in the box";
        // Bounds and not exact rows, because the even rows of the 8-pixel text are not looked at.
        EXPECT_GE(text_top, c.text_y);
        EXPECT_LE(text_bottom, c.text_y + 7);
    }
}

} // namespace
