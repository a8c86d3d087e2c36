// The tick: its delay, the worm's step, the forcefield, the pause and the growth of objects.
#include <vector>

#include <gtest/gtest.h>

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "game/game_loop.h"
#include "game/growth.h"
#include "input/joystick.h"
#include "platform/gameport.h"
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

// Up to level 50 the rows follow 400 - 8 * level_in_cycle: level 10 gives 320. The result is then
// halved at 51 and 99, quartered at 101 and divided by eight at 201 and 399, in whole numbers: 392
// / 8 = 49 and 8 / 8 = 1. From 401 on the rows have no delay.
TEST(TickDelay, FallsWithTheLevelIn16BitSteps) {
    struct Case {
        int level;
        int level_in_cycle;
        int delay_ms;
    };
    const Case cases[] = {{1, 1, 392},  {10, 10, 320}, {33, 33, 136}, {49, 49, 8},  {50, 50, 0},
                          {51, 1, 196}, {99, 49, 4},   {101, 1, 98},  {150, 50, 0}, {201, 1, 49},
                          {399, 49, 1}, {400, 50, 0},  {401, 1, 0},   {5001, 1, 0}, {32767, 17, 0}};
    // tick_delay() reads the global game, and this test has no fixture to reset it, so the state
    // is put back at the end.
    const GameState saved = game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        game.level = std::int16_t(c.level);
        game.level_in_cycle = std::int16_t(c.level_in_cycle);
        EXPECT_EQ(tick_delay(), c.delay_ms);
    }
    game = saved;
}

class GameLoopTest : public GameTest {};

// One step down from the start cell, (12, 8). The board holds the trail under the head already;
// the head exists on the screen alone, which is why board and image differ at the new cell and
// agree at the old one.
TEST_F(GameLoopTest, FirstTickFromTheStartCell) {
    game.dir_x = 0;
    game.dir_y = 1;
    clear_board();
    move_worm();
    EXPECT_EQ(board.at(12, 8), WORM_TRAIL);
    EXPECT_EQ(image_at(12, 8), WORM_TRAIL);
    EXPECT_EQ(game.worm_col, 12);
    EXPECT_EQ(game.worm_row, 9);
    EXPECT_EQ(board.at(12, 9), WORM_TRAIL);
    EXPECT_EQ(image_at(12, 9), WORM_HEAD);
}

// The last column is 22 on both adapters, but the last row is 17 on EGA and 13 on CGA. Each axis
// wraps by itself: on CGA, (3, 0) moved by (-1, -1) lands on (2, 13).
TEST_F(GameLoopTest, WrapsAroundTheEdges) {
    struct Case {
        Display display;
        int col, row, dir_x, dir_y, new_col, new_row;
    };
    const Case cases[] = {
        {Display::EGA, 22, 5, 1, 0, 0, 5},   {Display::EGA, 0, 5, -1, 0, 22, 5},
        {Display::EGA, 3, 0, 0, -1, 3, 17},  {Display::EGA, 3, 17, 0, 1, 3, 0},
        {Display::CGA, 3, 0, -1, -1, 2, 13}, {Display::CGA, 22, 13, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.col << "," << c.row << " by " << c.dir_x << "," << c.dir_y);
        // Sets up the game anew for the adapter, so it must come before the worm's position and
        // course are written.
        start(c.display);
        game.worm_col = std::int16_t(c.col);
        game.worm_row = std::int16_t(c.row);
        game.dir_x = std::int16_t(c.dir_x);
        game.dir_y = std::int16_t(c.dir_y);
        move_worm();
        EXPECT_EQ(game.worm_col, c.new_col);
        EXPECT_EQ(game.worm_row, c.new_row);
        EXPECT_EQ(image_at(c.new_col, c.new_row), WORM_HEAD);
    }
}

// Holding the button spends one forcefield per step, even on an empty cell. With none left or the
// button up, the object entered costs a worm, 4 to 3, and the cell becomes BARREN_AREA, also where
// a Pigman stood.
TEST_F(GameLoopTest, ForcefieldPasses) {
    struct Case {
        const char* name;
        std::int8_t entered;
        int forcefields;
        bool button;
        int forcefields_after;
        int worms_after;
        int head_image;
    };
    const Case cases[] = {
        {"into BARREN_AREA", BARREN_AREA, 2, true, 1, 4, HEAD_FORCEFIELD},
        {"into a Pigman", PIGMAN, 1, true, 0, 4, HEAD_FORCEFIELD},
        {"spent on an empty cell", EMPTY_SPACE, 3, true, 2, 4, HEAD_FORCEFIELD},
        {"none left", BARREN_AREA, 0, true, 0, 3, BARREN_AREA},
        {"button up", PIGMAN, 5, false, 5, 3, BARREN_AREA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(Display::EGA);
        game.dir_x = 1;
        game.dir_y = 0;
        game.forcefields = std::int16_t(c.forcefields);
        // The worm starts at (12, 8) and moves right, so this is the cell it enters.
        board.at(13, 8) = c.entered;
        pc::keyboard_set_shift_state(c.button ? pc::SHIFT_RIGHT : 0);
        move_worm();
        // The shift state outlasts the step and would count as a held button in the next one.
        pc::keyboard_set_shift_state(0);
        EXPECT_EQ(game.forcefields, c.forcefields_after);
        EXPECT_EQ(game.worms_left, c.worms_after);
        EXPECT_EQ(image_at(13, 8), c.head_image);
        // A cell passed with the forcefield ends up as trail whatever it held; a fatal one is left
        // barren.
        const std::int8_t expected = c.worms_after == 4 ? WORM_TRAIL : BARREN_AREA;
        EXPECT_EQ(board.at(13, 8), expected);
    }
}

TEST_F(GameLoopTest, PauseNeedsACreditAndFreezesForItsBar) {
    game.dir_x = 1;
    game.dir_y = 0;
    // Stays held over both steps below, so the credit is the one thing that differs between them.
    pc::keyboard_set_shift_state(pc::SHIFT_LEFT);
    pc::Nanoseconds start = pc::now_ns();
    move_worm();
    EXPECT_GE(elapsed_ms_since(start), 72.0) << "the beep of button 2, the wait of button 1";
    EXPECT_LT(elapsed_ms_since(start), 73.0) << "no pause without a credit";

    game.pause_available = 3;
    start = pc::now_ns();
    move_worm();
    // The bar has 202 steps of 10 ms, so the tick lasts 72 + 2020 = 2092 ms, and less than 20 ms
    // more.
    EXPECT_GE(elapsed_ms_since(start), 72.0 + 202 * 10);
    EXPECT_LT(elapsed_ms_since(start), 72.0 + 202 * 10 + 20);
    // One pause uses up all the credit: 3 goes to 0, not to 2.
    EXPECT_EQ(game.pause_available, 0);
    // The bar is left all red below the board.
    EXPECT_EQ(pc::page_pixel(pc::active_page(), 300, 340), 4);
}

// Takes three steps to the right, from column 12 to 15: the first with shift keys that must be
// ignored, the second with stick button 1, the third with stick button 2.
TEST_F(GameLoopTest, InJoystickModeTheStickButtonsSpendAForcefieldAndPause) {
    keyboard_mode = 0;
    calibration = JoystickCalibration{28, 28, 204, 204};
    game.dir_x = 1;
    game.dir_y = 0;
    game.forcefields = 2;
    game.pause_available = 1;
    pc::JoystickState stick;
    stick.connected = true;
    // Shift keys are the keyboard's buttons; in joystick mode they must do nothing.
    pc::keyboard_set_shift_state(pc::SHIFT_LEFT | pc::SHIFT_RIGHT);
    move_worm();
    EXPECT_EQ(game.forcefields, 2);
    EXPECT_EQ(game.pause_available, 1);
    EXPECT_EQ(image_at(13, 8), WORM_HEAD);
    pc::keyboard_set_shift_state(0);

    stick.button1 = true;
    pc::set_joystick(stick);
    move_worm();
    EXPECT_EQ(game.forcefields, 1) << "the first button spends one";
    EXPECT_EQ(image_at(14, 8), HEAD_FORCEFIELD);
    EXPECT_EQ(game.pause_available, 1);

    // Released first, or the third step would spend the last forcefield too and hide which button
    // did what.
    stick.button1 = false;
    stick.button2 = true;
    pc::set_joystick(stick);
    const pc::Nanoseconds start = pc::now_ns();
    move_worm();
    EXPECT_GE(elapsed_ms_since(start), 202 * 10) << "the second button pauses";
    EXPECT_EQ(game.pause_available, 0);
    EXPECT_EQ(game.forcefields, 1);
    EXPECT_EQ(game.dir_x, 1) << "the centred stick keeps the course";
    EXPECT_EQ(game.worm_col, 15);

    // The stick, the calibration and the mode are shared state; the other tests steer by keyboard.
    pc::set_joystick(pc::JoystickState{});
    calibration = JoystickCalibration{};
    keyboard_mode = 1;
}

TEST_F(GameLoopTest, PlainHeadIsAndedOntoObjectsOnly) {
    struct Case {
        const char* name;
        Display display;
        std::int8_t entered;
        int head_image;
    };
    // The head's image code 1 ANDed with the Extraman's code 10 leaves no code (-1).
    const Case cases[] = {
        {"empty cell, copied", Display::EGA, EMPTY_SPACE, WORM_HEAD},
        {"Extraman, anded", Display::EGA, EXTRAMAN, -1},
        {"Extraman on CGA, anded", Display::CGA, EXTRAMAN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.display);
        game.dir_x = 1;
        game.dir_y = 0;
        game.worms_left = 10; // so the Extraman only redraws the counters
        board.at(13, 8) = c.entered;
        // The head is combined with the pixels on the screen and not with the board's code, so the
        // object must be drawn as well as entered on the board.
        draw_cell(13, 8, c.entered, COPY_PUT);
        move_worm();
        EXPECT_EQ(image_at(13, 8), c.head_image);
        EXPECT_EQ(board.at(13, 8), WORM_TRAIL);
    }
}

// Looks at the screen from inside the pause, at each wait of the bar, since after the pause only
// the finished bar could be seen.
TEST_F(GameLoopTest, PauseBarCountsDownBeforeTheTrailIsDrawn) {
    constexpr int YELLOW = 14;
    constexpr int RED = 4;
    constexpr pc::Nanoseconds STEP_NS = 10 * pc::NS_PER_MS;
    game.dir_x = 1;
    game.dir_y = 0;
    game.pause_available = 1;
    // Gives the start cell a known image, so that the moment the trail replaces it can be told.
    draw_cell(12, 8, WORM_HEAD, COPY_PUT);
    struct Step {
        int hatch_right; // rightmost yellow pixel of the bar
        int red_beyond;  // colour just right of the hatched part's outline
        int start_cell;  // image at the cell the worm leaves
    };
    std::vector<Step> steps;
    backend_.on_wait = [&steps](pc::Nanoseconds deadline) {
        // Other waits of the tick, such as the one for the beep, pass through here too; a wait of
        // exactly 10 ms marks a step of the bar.
        if (deadline - pc::now_ns() != STEP_NS)
            return;
        // The bar counts down: the first step recorded has n = 202, the last n = 1.
        const int n = 202 - int(steps.size());
        // Samples 2 pixels right of the hatched part's edge at n * 3 + 9: x = 617 for n = 202 and
        // x = 41 for n = 10.
        Step step{-1, pc::page_pixel(pc::active_page(), n * 3 + 9 + 2, 340), image_at(12, 8)};
        for (int y = 336; y < 345; ++y)
            for (int x = 10; x < 630; ++x)
                if (pc::page_pixel(pc::active_page(), x, y) == YELLOW && x > step.hatch_right)
                    step.hatch_right = x;
        steps.push_back(step);
    };
    pc::keyboard_set_shift_state(pc::SHIFT_LEFT);
    move_worm();
    pc::keyboard_set_shift_state(0);
    // Must stop the test on a mismatch, because the steps are indexed by n below.
    ASSERT_EQ(steps.size(), 202u);
    for (const int n : {202, 101, 10}) {
        SCOPED_TRACE(testing::Message() << "step n = " << n);
        const Step& step = steps[std::size_t(202 - n)];
        EXPECT_LT(step.hatch_right, n * 3 + 9);
        // The hatching need not have a yellow pixel in its last column, so it may end up to 8
        // pixels short of the edge: for n = 101 the edge is 312 and the last yellow pixel lies
        // from 304 to 311.
        EXPECT_GE(step.hatch_right, n * 3 + 9 - 8);
        EXPECT_EQ(step.red_beyond, RED);
        // The old cell still shows the head during the pause; the trail is drawn there after the
        // bar has run out.
        EXPECT_EQ(step.start_cell, WORM_HEAD);
    }
    // The Left Shift's beep, then one click per step.
    std::vector<int> expected = heard({2500});
    // Passed through heard() like the beep, so that both are compared as the speaker gives them
    // and not as the frequency asked for.
    const int click_hz = heard({20}).front();
    expected.insert(expected.end(), 202, click_hz);
    EXPECT_EQ(tones_hz(backend_.speaker), expected);
    EXPECT_EQ(image_at(12, 8), WORM_TRAIL);
}

TEST_F(GameLoopTest, PauseBarLiesBelowTheBoardOnBothAdapters) {
    struct Case {
        const char* name;
        Display display;
        int top, bottom;
    };
    for (const Case c :
         {Case{"EGA", Display::EGA, 335, 345}, Case{"CGA", Display::CGA, 191, 197}}) {
        SCOPED_TRACE(c.name);
        start(c.display);
        setcolor(1);
        // Called directly, so neither a credit nor a held key is needed.
        pause_game();
        const int page = pc::active_page();
        EXPECT_NE(pc::page_pixel(page, 300, c.top + 1), 0);
        EXPECT_NE(pc::page_pixel(page, 300, c.bottom - 1), 0);
        EXPECT_EQ(pc::page_pixel(page, 300, c.bottom + 1), 0);
        EXPECT_EQ(pc::page_pixel(page, 300, c.top - 6), 0) << "above the bar's top face";
    }
}

// Column 22 is the safelane. After 200 ticks at a high level it must still be empty from top to
// bottom, while the other columns must not be, or the test would pass without any growth.
TEST_F(GameLoopTest, GrowthSparesTheSafelane) {
    game.level = 40;
    game.level_in_cycle = 40;
    dos::srand(5);
    for (int tick = 0; tick < 200; ++tick)
        evolve_objects();
    bool grew_elsewhere = false;
    for (int row = 0; row < profile.board_rows; ++row) {
        EXPECT_EQ(board.at(22, row), EMPTY_SPACE) << "row " << row;
        for (int col = 0; col < 22; ++col)
            grew_elsewhere = grew_elsewhere || board.at(col, row) != EMPTY_SPACE;
    }
    EXPECT_TRUE(grew_elsewhere);
    // Each tick of growth adds the level to the score: 200 * 40 = 8000.
    EXPECT_EQ(game.score, 200u * 40u);
}

// On a board with nothing left to grow, the hits must still come to an end, change no cell and
// draw a fixed count of random numbers. The count matters because later events depend on the same
// sequence.
TEST_F(GameLoopTest, BarrenBoardFinishesItsHits) {
    struct Case {
        Display display;
        int level_in_cycle;
    };
    for (const Case c : {Case{Display::EGA, 1}, Case{Display::EGA, 32}, Case{Display::CGA, 50}}) {
        SCOPED_TRACE(c.level_in_cycle);
        start(c.display);
        fill_board(BARREN_AREA);
        game.safelane_col = -1; // spares no column, so no choice is drawn again for it
        game.level = std::int16_t(c.level_in_cycle);
        game.level_in_cycle = std::int16_t(c.level_in_cycle);
        dos::srand(321);
        evolve_objects();
        // The extra hit from 33 on (3 numbers), the first choice again (2), then per hit a
        // choice (2) and a sparkle (3).
        const int extra = c.level_in_cycle > 32 ? 3 : 0;
        // Gives 7 numbers for level 1, 2 + 5 * 32 = 162 for level 32 and 3 + 2 + 5 * 50 = 255 for
        // level 50.
        const int draws = extra + 2 + 5 * c.level_in_cycle;
        // The next number shows how far the sequence has moved: after the same seed and exactly
        // that many draws, the replay must give the same one.
        const int next = dos::rand();
        dos::srand(321);
        for (int i = 0; i < draws; ++i)
            dos::rand();
        EXPECT_EQ(next, dos::rand()) << "random numbers drawn: not " << draws;
        for (int row = 0; row < profile.board_rows; ++row)
            for (int col = 0; col < BOARD_COLS; ++col)
                ASSERT_EQ(board.at(col, row), BARREN_AREA);
        EXPECT_EQ(game.score, std::uint32_t(c.level_in_cycle));
    }
}

TEST_F(GameLoopTest, SparkleLandsWhereItsNumbersSay) {
    fill_board(BARREN_AREA);
    game.safelane_col = -1;
    dos::srand(42);
    // First choice, its replacement, then the sparkle's colour, dy and dx.
    random_below(23);
    random_below(18);
    // The replacement choice is the cell that gets the sparkle. The calls must keep this order, as
    // each takes the next number of the sequence.
    const int col = random_below(23);
    const int row = random_below(18);
    // From 1 to 15, so the sparkle cannot have colour 0.
    const int colour = random_below(15) + 1;
    const int dy = random_below(18);
    const int dx = random_below(23);
    // Starts the sequence again, so evolve_objects() draws the numbers just predicted.
    dos::srand(42);
    evolve_objects();
    EXPECT_EQ(pc::page_pixel(pc::active_page(), cell_x(col) + dx, cell_y(row) + dy), colour);
}

TEST_F(GameLoopTest, ExtraHitJumpsSeveralKinds) {
    // The lowest level with the extra hit, which comes in above 32.
    game.level = 33;
    game.level_in_cycle = 33;
    dos::srand(8);
    int col = random_below(23);
    // Repeats the growth's own rule: a choice in the safelane is drawn again, which shifts the
    // numbers that follow.
    while (col == 22)
        col = random_below(23);
    const int row = random_below(18);
    // From 0 to 6, so an empty cell turns into a kind 1 to 7 codes higher in one go.
    const int step = random_below(7);
    // The one empty cell is where the extra hit is predicted to land. Ordinary hits follow in the
    // same tick, so another seed could let one of them reach that cell as well.
    fill_board(BARREN_AREA);
    board.at(col, row) = EMPTY_SPACE;
    game.safelane_col = 22;
    dos::srand(8);
    evolve_objects();
    EXPECT_EQ(board.at(col, row), EMPTY_SPACE + step + 1);
    EXPECT_EQ(image_at(col, row), EMPTY_SPACE + step + 1);
}

} // namespace
