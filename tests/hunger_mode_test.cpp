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

// Also serves as a filter: the wait hooks know a hunger step by a wait of exactly this length and
// ignore other waits.
constexpr pc::Nanoseconds STEP_NS = 350 * pc::NS_PER_MS;

struct Step {
    int background; // palette index whose colour entry 0 shows, -1 when none matches
    int bar_right;  // rightmost yellow pixel of the hatched part
};

// Records the background and the bar at each step's wait, so a test can run the whole mode in one
// apply_cell_effect() call and check the steps afterwards.
class HungerModeTest : public GameTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, and the colours are saved before a test changes entry 0,
        // because background() compares against them.
        GameTest::SetUp();
        for (int i = 0; i < 16; ++i)
            colours_[i] = pc::palette_rgb(i);
        // Every step's 350 ms wait: what the screen shows then.
        backend_.on_wait = [this](pc::Nanoseconds deadline) {
            if (deadline - pc::now_ns() == STEP_NS)
                steps_.push_back({background(), bar_right()});
        };
    }
    // Names the colour now in entry 0 by looking it up among the saved ones: 4 means that entry 0
    // holds what entry 4 held at set-up. Its own saved colour is tried last and gives 0.
    int background() const {
        const std::uint32_t rgb = pc::palette_rgb(0);
        for (int i = 1; i < 16; ++i)
            if (colours_[i] == rgb)
                return i;
        return rgb == colours_[0] ? 0 : -1;
    }
    // Scans the bar's EGA rows for yellow, index 14. The result is -1 when no yellow is left,
    // which is how the tests see that the bar has run out.
    static int bar_right() {
        int right = -1;
        for (int y = 335; y <= 345; ++y)
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
                if (pc::page_pixel(pc::active_page(), x, y) == 14)
                    right = std::max(right, x);
        return right;
    }
    // Puts the worm on a Martini, so that the next apply_cell_effect() starts hunger mode from
    // that cell.
    void martini_at(int col, int row) {
        game.worm_col = std::int16_t(col);
        game.worm_row = std::int16_t(row);
        board.at(col, row) = MARTINI;
    }

    std::uint32_t colours_[16] = {};
    std::vector<Step> steps_;
};

std::vector<Step> joined(std::vector<Step> first, const std::vector<Step>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A level gives level + 2 steps, with n counting down to 1, and the bar ends at 609 - 12 * (50 -
// n) once n is below 50. For the last three steps, n = 3, 2, 1 gives 45, 33, 21.
TEST_F(HungerModeTest, StepsColoursAndBarFollowTheLevel) {
    // Brown until the last three steps, then red, green and light grey; the hatched bar ends at
    // x 609 while n is 50 or more, then 12 pixels further left each step.
    const std::vector<Step> last_three = {{4, 45}, {2, 33}, {7, 21}};
    struct Case {
        int level;
        int steps;
        std::vector<Step> first; // the first steps; every step before the last three is brown
        int worm_col;            // where the worm, going right from column 0, ends
    };
    // Level 60 has 62 steps: n from 62 to 50 makes 13 steps at 609, then 49 and 48 give 597 and
    // 585. The worm ends at column 4 after 50 steps and 16 after 62, so in both cases 46 steps
    // went into wrapping round.
    const Case cases[] = {
        {1, 3, last_three, 3},
        {48, 50, {{6, 609}, {6, 597}, {6, 585}}, 4},
        {60, 62, joined(std::vector<Step>(13, {6, 609}), {{6, 597}, {6, 585}}), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        start(gametest::Display::EGA);
        // steps_ outlives each pass of the loop, so the steps of the previous level have to go
        // before the count is checked.
        steps_.clear();
        game.level = std::int16_t(c.level);
        game.dir_x = 1;
        game.dir_y = 0;
        martini_at(0, 3);
        apply_cell_effect();
        // Has to stop the test on a mismatch, because the tail and the indexes below rely on this
        // size.
        ASSERT_EQ(int(steps_.size()), c.steps);
        const std::size_t tail = steps_.size() - last_three.size();
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            // Steps between the listed first ones and the last three are checked for brown alone.
            // At level 48 these are steps 3 to 46; at level 1 there are none.
            if (i >= c.first.size() && i < tail) {
                EXPECT_EQ(steps_[i].background, 6);
                continue;
            }
            const Step& want = i < c.first.size() ? c.first[i] : last_three[i - tail];
            EXPECT_EQ(steps_[i].background, want.background);
            // The hatch's rightmost yellow pixel lies within its last 8 pixels.
            EXPECT_LE(steps_[i].bar_right, want.bar_right);
            EXPECT_GE(steps_[i].bar_right, want.bar_right - 8);
        }
        EXPECT_EQ(background(), 0);
        EXPECT_EQ(bar_right(), -1) << "the bar is left all red";
        EXPECT_EQ(board.at(0, 3), WORM_TRAIL) << "the Martini's cell becomes trail";
        EXPECT_EQ(game.score, 0u) << "trail and empty cells earn nothing";
        EXPECT_EQ(game.worm_col, c.worm_col);
    }
}

TEST_F(HungerModeTest, OnCgaTheBarSitsBelowTheBoardAndTheGameBackgroundComesBack) {
    start(gametest::Display::CGA);
    // A background other than black shows that the mode restores the game's own colour and does
    // not simply reset entry 0.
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
    // Three steps down from row 12 go through 13 and 0 to 1.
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

// The worm crosses a trail, which costs no life here, and then four objects worth 2100 points
// together. Lives and level must stay as they were.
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
    // Eating the PRE_BARREN_AREA in row 4 must leave the others on the board alone.
    EXPECT_EQ(board.at(2, 2), PRE_BARREN_AREA);
    EXPECT_EQ(image_at(9, 4), WORM_TRAIL);
    EXPECT_EQ(image_at(9, 6), HEAD_FORCEFIELD);
    EXPECT_EQ(game.worm_row, 6);
    // Row 6 is left out because the worm's head is there; the cells behind it, including the
    // Martini's, have become trail.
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
    // Replaces the fixture's hook, so steps_ stays empty here. It looks at the worm's own cell
    // during each step's wait, the first of them on the eaten object.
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
    // The key is waiting before the mode begins. It turns the worm down ahead of the first move,
    // so all three steps change the row, from 5 to 8, and the column stays 5.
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
    // Two cells ahead of the worm: the first step reaches column 4 and waits, the second dies at
    // column 5. Level 10 would otherwise give 12 steps.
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

// Rising tones go from 500 Hz by 100 Hz a step, so the 30th is 500 + 29 * 100 = 3400. Falling
// evenly from 62 to 4 ms, they add up to 30 * 33 = 990 ms, the whole length of the sound.
TEST_F(HungerModeTest, MartiniSoundRisesWithRandomTonesAndDrawsThemWhenSilent) {
    // srand(77) gives 813, 503, 504, 90 as the first draws below 1000.
    const int first_tones_hz[] = {500, 813, 600, 503, 700, 504, 800, 90};
    sound_on = 1;
    dos::srand(77);
    backend_.speaker.clear();
    pc::Nanoseconds start_ns = pc::now_ns();
    martini_sound();
    EXPECT_NEAR(elapsed_ms_since(start_ns), 990.0, 2.0);
    const std::vector<int> tones = gametest::tones_hz(backend_.speaker);
    ASSERT_EQ(tones.size(), 60u) << "a rising and a random tone in each of 30 steps";
    // Even places hold the rising tones and odd places the random ones, which is why the last
    // rising tone is at 58.
    EXPECT_EQ(std::vector<int>(tones.begin(), tones.begin() + 8),
              gametest::heard({std::begin(first_tones_hz), std::end(first_tones_hz)}));
    EXPECT_EQ(tones[58], gametest::heard({3400})[0]) << "the last rising tone";
    // The first rising tone lasts 62 ms, the last 4 ms.
    const std::vector<pc::SpeakerEvent>& events = backend_.speaker;
    EXPECT_NEAR(double(events[1].at_ns - events[0].at_ns) / double(pc::NS_PER_MS), 62.0, 0.1);
    EXPECT_NEAR(double(events[59].at_ns - events[58].at_ns) / double(pc::NS_PER_MS), 4.0, 0.1);
    EXPECT_FALSE(events.back().on);
    // The next draw marks how far the generator has moved. After the same seed, the silent run
    // must reach the same number, or later random events would depend on the sound setting.
    const int after_sounding = dos::rand();

    sound_on = 0;
    dos::srand(77);
    backend_.speaker.clear();
    start_ns = pc::now_ns();
    martini_sound();
    EXPECT_NEAR(elapsed_ms_since(start_ns), 990.0, 2.0);
    EXPECT_TRUE(backend_.speaker.empty());
    EXPECT_EQ(dos::rand(), after_sounding) << "silent, it still draws its 30 numbers";
}

} // namespace
