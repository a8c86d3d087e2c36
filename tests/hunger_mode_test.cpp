// Hunger mode: its steps, colours and countdown bar, what the worm eats, and a death inside it.
#include <vector>

#include <gtest/gtest.h>

#include "base/board.h"
#include "base/globals.h"
#include "game/effects.h"
#include "game/hunger_mode.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "support/game_fixture.h"

namespace {

using gametest::GameTest;
using gametest::image_at;

constexpr pc::Nanoseconds STEP_NS = 350 * pc::NS_PER_MS;

struct Step {
    int background; // palette index whose colour entry 0 shows, -1 when none matches
    int bar_right;  // rightmost yellow pixel of the hatched part
};

class HungerModeTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (int i = 0; i < 16; ++i)
            colours_[i] = pc::palette_rgb(i);
        // Every step's 350 ms wait: what the screen shows then.
        backend_.on_wait = [this](pc::Nanoseconds deadline) {
            if (deadline - pc::now_ns() == STEP_NS)
                steps_.push_back({background(), bar_right()});
        };
    }
    int background() const {
        const std::uint32_t rgb = pc::palette_rgb(0);
        for (int i = 1; i < 16; ++i)
            if (colours_[i] == rgb)
                return i;
        return rgb == colours_[0] ? 0 : -1;
    }
    static int bar_right() {
        int right = -1;
        for (int y = 335; y <= 345; ++y)
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
                if (pc::page_pixel(pc::active_page(), x, y) == 14)
                    right = std::max(right, x);
        return right;
    }
    void martini_at(int col, int row) {
        game.worm_col = std::int16_t(col);
        game.worm_row = std::int16_t(row);
        board.at(col, row) = MARTINI;
    }

    std::uint32_t colours_[16] = {};
    std::vector<Step> steps_;
};

TEST_F(HungerModeTest, StepsColoursAndBarFollowTheLevel) {
    for (const int level : {1, 48, 60}) {
        SCOPED_TRACE(level);
        start(gametest::Display::EGA);
        steps_.clear();
        game.level = std::int16_t(level);
        game.dir_x = 1;
        game.dir_y = 0;
        martini_at(0, 3);
        apply_cell_effect();
        const int count = level + 2;
        ASSERT_EQ(int(steps_.size()), count);
        for (int i = 0; i < count; ++i) {
            const int n = count - i;
            SCOPED_TRACE(testing::Message() << "n " << n);
            const int expected_background = n == 3 ? 4 : n == 2 ? 2 : n == 1 ? 7 : 6;
            EXPECT_EQ(steps_[std::size_t(i)].background, expected_background);
            const int hatch_right = std::min(n, 50) * 12 + 9;
            EXPECT_LE(steps_[std::size_t(i)].bar_right, hatch_right);
            EXPECT_GE(steps_[std::size_t(i)].bar_right, hatch_right - 8);
        }
        EXPECT_EQ(background(), 0);
        EXPECT_EQ(bar_right(), -1) << "the bar is left all red";
        EXPECT_EQ(board.at(0, 3), WORM_TRAIL) << "the Martini's cell becomes trail";
        EXPECT_EQ(game.score, 0u) << "trail and empty cells earn nothing";
        EXPECT_EQ(game.worm_col, count % 23);
    }
}

TEST_F(HungerModeTest, OnCgaTheBarSitsBelowTheBoardAndTheGameBackgroundComesBack) {
    start(gametest::Display::CGA);
    setbkcolor(1);
    const std::uint32_t game_background = pc::palette_rgb(0);
    game.level = 1;
    game.dir_x = 0;
    game.dir_y = 1;
    martini_at(0, 12);
    apply_cell_effect();
    ASSERT_EQ(steps_.size(), 3u);
    EXPECT_EQ(steps_[0].background, 4);
    EXPECT_EQ(steps_[1].background, 2);
    EXPECT_EQ(steps_[2].background, 7);
    EXPECT_EQ(background(), 1);
    EXPECT_EQ(pc::palette_rgb(0), game_background);
    EXPECT_EQ(game.worm_row, 1) << "wrapped at the CGA board's 14 rows";
    // 335 and 345 of the 350-line screen, divided by 1.75: the solid bar covers y 191 to 197
    // (its top face's back edge, 5 pixels up, lies at y 186).
    for (const int x : {100, 300}) {
        for (int y = 187; y <= 200; ++y) {
            SCOPED_TRACE(testing::Message() << "x " << x << ", y " << y);
            const bool in_bar = y >= 191 && y <= 197;
            EXPECT_EQ(pc::page_pixel(pc::active_page(), x, y) != 0, in_bar);
        }
        EXPECT_EQ(pc::page_pixel(pc::active_page(), x, 185), 0) << "x " << x << " above the bar";
    }
}

TEST_F(HungerModeTest, EatsObjectsForPointsWithoutTheirEffects) {
    game.dir_x = 0;
    game.dir_y = 1;
    game.level = 4; // six steps: rows 1 to 6
    martini_at(9, 0);
    board.at(9, 1) = WORM_TRAIL;
    board.at(9, 2) = PIGMAN;
    board.at(9, 3) = TRANSPORT;
    board.at(9, 4) = PRE_BARREN_AREA;
    board.at(2, 2) = PRE_BARREN_AREA;
    board.at(9, 5) = DEMON;
    apply_cell_effect();
    EXPECT_EQ(game.worms_left, 4);
    EXPECT_EQ(game.level, 4);
    EXPECT_EQ(game.score, 100u + 200u + 1100u + 700u);
    EXPECT_EQ(board.at(2, 2), PRE_BARREN_AREA);
    EXPECT_EQ(image_at(9, 4), WORM_TRAIL);
    EXPECT_EQ(image_at(9, 6), HEAD_FORCEFIELD);
    EXPECT_EQ(game.worm_row, 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(board.at(9, row), WORM_TRAIL) << "row " << row;
}

TEST_F(HungerModeTest, AwardImagesForWhatIsEaten) {
    game.dir_x = 1;
    game.dir_y = 0;
    game.level = 1;
    martini_at(0, 0);
    board.at(1, 0) = PRE_BARREN_AREA;
    std::vector<int> images;
    backend_.on_wait = [&images](pc::Nanoseconds deadline) {
        if (deadline - pc::now_ns() == STEP_NS)
            images.push_back(image_at(game.worm_col, game.worm_row));
    };
    apply_cell_effect();
    EXPECT_EQ(images, (std::vector<int>{HEAD_FORCEFIELD, HEAD_FORCEFIELD, HEAD_FORCEFIELD}));
    EXPECT_EQ(game.score, 1100u);
}

TEST_F(HungerModeTest, SteersOnEveryStep) {
    game.dir_x = 1;
    game.dir_y = 0;
    game.level = 1;
    martini_at(5, 5);
    ASSERT_TRUE(pc::keyboard_push({'2', 0}));
    apply_cell_effect();
    EXPECT_EQ(game.worm_col, 5);
    EXPECT_EQ(game.worm_row, 8);
}

TEST_F(HungerModeTest, DeathOnTheLastWormStillRestoresTheScreen) {
    sound_on = 0;
    game.dir_x = 1;
    game.dir_y = 0;
    game.level = 10;
    game.worms_left = 1;
    martini_at(3, 3);
    board.at(5, 3) = BARREN_AREA;
    // Held through the game-over wait; hunger mode tests no button.
    pc::keyboard_set_shift_state(pc::SHIFT_RIGHT);
    apply_cell_effect();
    EXPECT_EQ(steps_.size(), 1u) << "the step of the death has no wait";
    EXPECT_EQ(game.worms_left, 0);
    EXPECT_EQ(game.game_over, 1);
    EXPECT_EQ(game.worm_col, 5);
    EXPECT_EQ(board.at(5, 3), BARREN_AREA);
    EXPECT_EQ(image_at(5, 3), BARREN_AREA);
    EXPECT_EQ(background(), 0) << "the banner's brown is put back";
    EXPECT_EQ(bar_right(), -1);
}

TEST_F(HungerModeTest, MartiniSoundDrawsItsNumbersWhenSilent) {
    for (const int on : {1, 0}) {
        SCOPED_TRACE(on);
        sound_on = std::int16_t(on);
        dos::srand(17);
        const pc::Nanoseconds start_ns = pc::now_ns();
        martini_sound();
        int waits_ms = 0;
        for (int i = 10; i <= 68; i += 2)
            waits_ms += 72 - i;
        EXPECT_NEAR(elapsed_ms_since(start_ns), waits_ms, 2.0);
        const int next = dos::rand();
        dos::srand(17);
        for (int i = 0; i < 30; ++i)
            dos::rand();
        EXPECT_EQ(next, dos::rand());
    }
}

} // namespace
