// Work that no picture can see is done once: deep games drawn that way and drawn eagerly show
// the same pages at every wait and every look at input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/board.h"
#include "base/globals.h"
#include "base/shapes.h"
#include "base/sounds.h"
#include "files/top_forty.h"
#include "game/board_effects.h"
#include "game/game_hook.h"
#include "game/game_loop.h"
#include "game/status_line.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/graphics_state.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "support/game_fixture.h"

namespace {

using gametest::Display;

// What a picture could show: the mode, the pages, which one shows and the palette.
std::uint64_t screen_digest() {
    std::uint64_t digest = 0x9E3779B97F4A7C15U;
    const auto mix = [&digest](std::uint64_t value) {
        digest = (digest ^ value) * 0x100000001B3U;
        digest ^= digest >> 29;
    };
    mix(std::uint64_t(pc::video_mode()));
    mix(std::uint64_t(pc::visual_page()));
    for (int i = 0; i < pc::EGA_COLOURS; ++i)
        mix(pc::palette_rgb(i));
    // The pages as the adapters hold them: the same bytes, the same pixels.
    for (const std::vector<std::uint8_t>& page : pc::gfx::state().page) {
        for (std::size_t at = 0; at + 8 <= page.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, page.data() + at, sizeof word);
            mix(word);
        }
    }
    return digest;
}

struct Dive {
    int ticks;
    std::uint32_t start_score;
};
const Dive* dive = nullptr;

// Every tick the worm is about to enter a way down, now and then something else that sweeps
// the board, and it never runs out of worms.
void steer_down(GameEvent event, unsigned /*seed*/) {
    static int tick = 0;
    if (event == GameEvent::STARTED) {
        tick = 0;
        return;
    }
    // The game's start resets the score after telling of it.
    if (++tick == 1)
        game.score = dive->start_score;
    if (tick >= dive->ticks) {
        pc::keyboard_set_shift_state(pc::SHIFT_CTRL | pc::SHIFT_ALT);
        return;
    }
    game.worms_left = 4;
    const int col = (game.worm_col + game.dir_x + BOARD_COLS) % BOARD_COLS;
    const int row = (game.worm_row + game.dir_y + profile.board_rows) % profile.board_rows;
    const std::int8_t kinds[] = {SUPER_TRANSPORT, SUPER_TRANSPORT, TRANSPORT,  CROSS,
                                 SUPER_TRANSPORT, PALMTREE,        DOWN_ARROW, SUNNY_ISLAND,
                                 SUPER_TRANSPORT, EXTRAMAN,        TRANSPORT};
    board.at(col, row) = kinds[std::size_t(tick) % std::size(kinds)];
}

class DrawingOnce : public gametest::GameTest {
  protected:
    void TearDown() override {
        game_hook = nullptr;
        backend_.on_poll = nullptr;
        draw_every_change = false;
        pc::keyboard_set_shift_state(0);
        GameTest::TearDown();
    }

    // The digests of a whole game at every wait and look, drawn eagerly or not.
    std::vector<std::uint64_t> play(Display display, int sound, const Dive& d, bool eagerly) {
        start(display);
        sound_on = std::int16_t(sound);
        idle_counter = 321;
        game.dir_x = 0;
        game.dir_y = 1;
        for (std::uint32_t& score : top_scores)
            score = UINT32_MAX;
        std::vector<std::uint64_t> digests;
        backend_.on_wait = [&digests](pc::Nanoseconds) { digests.push_back(screen_digest()); };
        backend_.on_poll = [&digests] { digests.push_back(screen_digest()); };
        dive = &d;
        game_hook = steer_down;
        draw_every_change = eagerly;
        play_game();
        game_hook = nullptr;
        pc::keyboard_set_shift_state(0);
        return digests;
    }
};

TEST_F(DrawingOnce, DeepGamesShowTheSamePagesAtEveryWaitAndLook) {
    struct Case {
        const char* name;
        Display display;
        int sound;
        Dive dive;
    };
    // Past level 1000; scores that grow to 9 digits, and past 2^31 to 11 characters, which reach
    // beyond what the field erases.
    const Case cases[] = {
        {"EGA, sound", Display::EGA, 1, {450, 0}},
        {"EGA, quiet", Display::EGA, 0, {450, 99'990'000}},
        {"CGA, sound", Display::CGA, 1, {120, 2'147'400'000}},
        {"EGA, quiet, past 2^31", Display::EGA, 0, {60, 2'147'470'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint64_t> eager = play(c.display, c.sound, c.dive, true);
        const int eager_level = game.level;
        const std::vector<std::uint64_t> once = play(c.display, c.sound, c.dive, false);
        EXPECT_EQ(game.level, eager_level);
        ASSERT_EQ(once.size(), eager.size());
        std::size_t first_difference = 0;
        while (first_difference < once.size() && once[first_difference] == eager[first_difference])
            ++first_difference;
        EXPECT_EQ(first_difference, once.size()) << "of " << once.size() << " waits and looks";
        if (c.dive.ticks >= 450) {
            EXPECT_GT(game.level, 1000);
        }
    }
}

TEST_F(DrawingOnce, SafelaneShowsBarrenAreaWhereverEmptySpaceLeavesItUncovered) {
    struct Case {
        const char* name;
        int wider;           // BARREN_AREA's width word less EMPTY_SPACE's
        int lower;           // EMPTY_SPACE's height word less BARREN_AREA's
        std::size_t shorter; // bytes EMPTY_SPACE's buffer lacks: its last rows are not drawn
        bool barren_shows;
    };
    const Case cases[] = {
        {"the same size", 0, 0, 0, false},
        {"BARREN_AREA wider", 3, 0, 0, true},
        {"EMPTY_SPACE lower", 0, 2, 0, true},
        {"EMPTY_SPACE's buffer shorter", 0, 0, 40, true},
    };
    constexpr unsigned SEED = 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lane's column filled with another kind first, so that every drawing shows.
        const auto set_up = [&c, this] {
            start(Display::EGA);
            std::uint8_t* barren = shape_buffers + std::size_t(BARREN_AREA) * SHAPE_BUFFER_BYTES;
            barren[0] = std::uint8_t(barren[0] + c.wider);
            std::uint8_t* empty = shape_buffers + std::size_t(EMPTY_SPACE) * SHAPE_BUFFER_BYTES;
            empty[2] = std::uint8_t(empty[2] - c.lower);
            shape_table[EMPTY_SPACE] =
                shape_table[EMPTY_SPACE].first(SHAPE_BUFFER_BYTES - c.shorter);
            for (int row = 0; row < profile.board_rows; ++row) {
                for (int col = 0; col < BOARD_COLS; ++col)
                    draw_cell(col, row, PIGMAN, COPY_PUT);
            }
            dos::srand(SEED);
        };
        std::uint64_t digests[2] = {};
        for (const bool eagerly : {true, false}) {
            set_up();
            draw_every_change = eagerly;
            random_safelane();
            digests[eagerly ? 1 : 0] = screen_digest();
        }
        draw_every_change = false;
        EXPECT_EQ(digests[0], digests[1]);
        // The lane as EMPTY_SPACE alone would show it: the same only where BARREN_AREA is hidden.
        set_up();
        const int col = random_below(BOARD_COLS);
        for (int row = 0; row < profile.board_rows; ++row)
            draw_cell(col, row, EMPTY_SPACE, COPY_PUT);
        EXPECT_EQ(screen_digest() != digests[1], c.barren_shows);
    }
}

} // namespace
