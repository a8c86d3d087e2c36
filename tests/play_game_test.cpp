// Whole games through play_game on the emulated PC: set-up, ticks, the end by Ctrl-Alt or by
// the last worm, and the same game for the same seed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/board.h"
#include "base/globals.h"
#include "files/top_forty.h"
#include "game/game_hook.h"
#include "game/game_loop.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/game_fixture.h"

namespace {

using gametest::Display;
using gametest::GameTest;
using gametest::image_at;

// What the hook collects during one game. play_game keeps control until the game is over, so the
// tests look in and steer through at_tick.
struct Watch {
    std::vector<unsigned> seeds;
    std::vector<std::string> ticks; // the state and the board after each tick
    std::function<void(int tick)> at_tick;
};
// The hook is a plain function and carries no context, so it finds the running test's record
// through this pointer. It is null outside a PlayGameTest.
Watch* watch = nullptr;

std::string snapshot() {
    // The state and board go into one string, so two games can be compared tick by tick with plain
    // string equality. Each board cell adds one letter, 'a' plus its value.
    std::string s = std::to_string(game.level) + " " + std::to_string(game.score) + " " +
                    std::to_string(game.worms_left) + " " + std::to_string(game.worm_col) + "," +
                    std::to_string(game.worm_row) + " " + std::to_string(game.safelane_col) + " ";
    for (int row = 0; row < profile.board_rows; ++row)
        for (int col = 0; col < BOARD_COLS; ++col)
            s += char('a' + board.at(col, row));
    return s;
}

void on_game_event(GameEvent event, unsigned seed) {
    if (event == GameEvent::STARTED) {
        // The seed is kept in a list, so a game that started twice would show up as an extra
        // entry.
        watch->seeds.push_back(seed);
        return;
    }
    if (event != GameEvent::TICK_ENDED)
        return;
    // The snapshot is stored before at_tick runs, so the size is the number of the tick just
    // ended, counting from 1.
    watch->ticks.push_back(snapshot());
    if (watch->at_tick)
        watch->at_tick(int(watch->ticks.size()));
}

class PlayGameTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The pointer must be set before the hook is installed, because on_game_event uses it
        // without a null test.
        watch = &watch_;
        game_hook = on_game_event;
        // No score of these games enters the table, so none asks for a name.
        for (std::uint32_t& score : top_scores)
            score = UINT32_MAX;
    }
    void TearDown() override {
        // The hook goes first, so no event can reach it once the pointer is null.
        game_hook = nullptr;
        watch = nullptr;
        GameTest::TearDown();
    }
    // Plays until Ctrl and Alt are held after the given tick.
    void play_ticks(int ticks) {
        // The keys are pressed from inside the hook at the end of the chosen tick, and play_game
        // ends after that tick. The count is captured by value.
        watch_.at_tick = [ticks](int tick) {
            if (tick == ticks)
                pc::keyboard_set_shift_state(pc::SHIFT_CTRL | pc::SHIFT_ALT);
        };
        play_game();
        // Shift state outlives the game. If it stayed set, the next play_game would end after its
        // first tick.
        pc::keyboard_set_shift_state(0);
    }

    Watch watch_;
};

TEST_F(PlayGameTest, CtrlAltEndsTheGameAfterTheTick) {
    // The game takes its seed from idle_counter, as the seeds check below shows.
    idle_counter = 1234;
    game.dir_x = 0;
    game.dir_y = 1;
    play_ticks(3);
    EXPECT_EQ(watch_.seeds, std::vector<unsigned>{1234});
    EXPECT_EQ(watch_.ticks.size(), 3u);
    EXPECT_EQ(game.worm_col, 12);
    // The worm starts at column 12, row 8. Three ticks with direction (0, 1) bring it to row 8 + 3
    // = 11 and leave the column alone.
    EXPECT_EQ(game.worm_row, 11);
    EXPECT_EQ(game.game_over, 0);
    EXPECT_EQ(game.score, 3u) << "level 1 for each tick's growth";
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT);
}

TEST_F(PlayGameTest, StartResetsTheStateButKeepsTheDirection) {
    // Each field gets a value that a new game does not start with, so a field the start forgets to
    // reset would be noticed.
    game.level = 77;
    game.level_in_cycle = 27;
    game.score = 5000;
    game.worms_left = 1;
    game.forcefields = 9;
    game.pause_available = 4;
    game.safelane_col = 3;
    game.worm_col = 2;
    game.worm_row = 2;
    game.dir_x = -1;
    game.dir_y = -1;
    play_ticks(1);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.level_in_cycle, 1);
    EXPECT_EQ(game.worms_left, 4);
    EXPECT_EQ(game.forcefields, 0);
    EXPECT_EQ(game.pause_available, 0);
    EXPECT_EQ(game.safelane_col, 22);
    // The direction (-1, -1) survives the start, so the single tick moves the head from (12, 8) to
    // (11, 7).
    EXPECT_EQ(game.worm_col, 11);
    EXPECT_EQ(game.worm_row, 7);
    EXPECT_EQ(game.score, 1u);
}

TEST_F(PlayGameTest, TickTakesItsDelayAndClick) {
    sound_on = 1;
    game.dir_x = 1;
    game.dir_y = 0;
    std::vector<pc::Nanoseconds> ends;
    watch_.at_tick = [&ends](int tick) {
        ends.push_back(pc::now_ns());
        if (tick == 3)
            pc::keyboard_set_shift_state(pc::SHIFT_CTRL | pc::SHIFT_ALT);
    };
    play_game();
    ASSERT_EQ(ends.size(), 3u);
    // Two button tests, the 2 ms click and the 392 ms of level 1, plus drawing and calls.
    const double tick_ms = double(ends[2] - ends[1]) / double(pc::NS_PER_MS);
    EXPECT_GE(tick_ms, 6 + 6 + 2 + 392);
    // The fixed parts add up to 406 ms, and drawing and calls may add less than 5 ms to that.
    EXPECT_LT(tick_ms, 6 + 6 + 2 + 392 + 5);
    // With no button down, the click is the tick's only sound.
    std::vector<pc::SpeakerEvent> third;
    for (const pc::SpeakerEvent& event : backend_.speaker)
        if (event.at_ns > ends[1] && event.at_ns <= ends[2])
            third.push_back(event);
    EXPECT_EQ(gametest::tones_hz(third), gametest::heard({2240}));
    // The two events are the speaker going on and going off. The assertion guards the indexing
    // below.
    ASSERT_EQ(third.size(), 2u);
    EXPECT_FALSE(third[1].on);
    EXPECT_NEAR(double(third[1].at_ns - third[0].at_ns) / double(pc::NS_PER_MS), 2.0, 0.1);
}

TEST_F(PlayGameTest, OnlyCtrlWithAltEndsTheGame) {
    struct Case {
        const char* name;
        std::uint8_t held_after_first_tick;
        std::size_t ticks;
    };
    const Case cases[] = {
        {"Ctrl alone", pc::SHIFT_CTRL, 3},
        {"Alt alone", pc::SHIFT_ALT, 3},
        {"Ctrl and Alt", pc::SHIFT_CTRL | pc::SHIFT_ALT, 1},
        {"Ctrl, Alt and Left Shift", pc::SHIFT_CTRL | pc::SHIFT_ALT | pc::SHIFT_LEFT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(Display::EGA);
        // The record is emptied in place, so the pointer the hook uses stays valid.
        watch_ = Watch{};
        game.dir_x = 1;
        game.dir_y = 0;
        watch_.at_tick = [held = c.held_after_first_tick](int tick) {
            if (tick == 1)
                pc::keyboard_set_shift_state(held);
            // The third tick ends the game in any case. A count of 3 therefore means that the keys
            // held after the first tick did not end it.
            if (tick == 3)
                pc::keyboard_set_shift_state(pc::SHIFT_CTRL | pc::SHIFT_ALT);
        };
        play_game();
        pc::keyboard_set_shift_state(0);
        EXPECT_EQ(watch_.ticks.size(), c.ticks);
    }
}

TEST_F(PlayGameTest, GameEndsWithTheLastWorm) {
    sound_on = 0;
    game.dir_x = 0;
    game.dir_y = 1;
    // Held all game long: each tick's forcefield test beeps, and it ends the game-over wait.
    pc::keyboard_set_shift_state(pc::SHIFT_RIGHT);
    // No at_tick is set and Right Shift alone does not end a game, so play_game returns only once
    // the worms are used up.
    play_game();
    EXPECT_EQ(game.game_over, 1);
    EXPECT_EQ(game.worms_left, 0);
    ASSERT_FALSE(watch_.ticks.empty());
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT);
}

TEST_F(PlayGameTest, SameSeedSameGameOtherSeedOtherGame) {
    const auto play = [this](std::int16_t seed) {
        start(Display::EGA);
        watch_ = Watch{};
        idle_counter = seed;
        game.dir_x = 0;
        game.dir_y = 1;
        // Held all game long: it ends the game-over wait.
        pc::keyboard_set_shift_state(pc::SHIFT_RIGHT);
        play_game();
        // The ticks are returned as a copy, because the next call empties watch_.
        return watch_.ticks;
    };
    const std::vector<std::string> first = play(500);
    const std::vector<std::string> again = play(500);
    const std::vector<std::string> other = play(501);
    // The length check keeps the comparisons below from passing on games too short to differ.
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(game.game_over, 1);
    // Comparing inside EXPECT_TRUE keeps a failure from printing every board string of both games.
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
}

TEST_F(PlayGameTest, GameScreenOnBothAdapters) {
    for (const Display display : {Display::EGA, Display::CGA}) {
        SCOPED_TRACE(display == Display::EGA ? "EGA" : "CGA");
        start(display);
        watch_ = Watch{};
        game.dir_x = 1;
        game.dir_y = 0;
        watch_.at_tick = [](int tick) {
            // The first four ticks are let through, so by the fifth the worm has moved right and
            // left a trail in the column behind its head.
            if (tick < 5)
                return;
            // The head where the state says, the trail behind it, the status bar above.
            EXPECT_EQ(image_at(game.worm_col, game.worm_row), WORM_HEAD);
            EXPECT_EQ(image_at(game.worm_col - 1, game.worm_row), WORM_TRAIL);
            EXPECT_EQ(pc::visual_page(), pc::active_page());
            // Left of the board: the red background on EGA, the frame line on CGA.
            const int page = pc::active_page();
            if (adapter == 0) {
                EXPECT_EQ(pc::page_pixel(1, 0, 0), 14);
                EXPECT_EQ(pc::page_pixel(page, 5, 100), 4);
                // The whole page is folded into one flag, so a fault gives one message instead of
                // one for each pixel.
                bool page0_blank = true;
                for (int y = 0; y < pc::EGA_HEIGHT; ++y)
                    for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
                        page0_blank = page0_blank && pc::page_pixel(0, x, y) == 0;
                EXPECT_TRUE(page0_blank) << "the game is composed on page 1 only";
            } else {
                EXPECT_EQ(pc::page_pixel(page, 8, 100), 1);
                // Pixel 7 is background and pixel 8 is set, which pins the left edge of the line
                // to x = 8.
                EXPECT_EQ(pc::page_pixel(page, 7, 100), 0);
            }
            pc::keyboard_set_shift_state(pc::SHIFT_CTRL | pc::SHIFT_ALT);
        };
        play_game();
        pc::keyboard_set_shift_state(0);
        // The count also proves that the checks inside at_tick ran, since a game that ended
        // earlier would have skipped them.
        EXPECT_EQ(watch_.ticks.size(), 5u);
    }
}

} // namespace
