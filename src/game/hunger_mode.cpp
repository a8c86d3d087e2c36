// Hunger mode: the worm runs on its own clock, eats objects for points and fears only BARREN_AREA.
#include "game/hunger_mode.h"

#include <algorithm>

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "game/status_line.h"
#include "game/worm_loss.h"
#include "input/steering.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/speaker.h"

namespace {

constexpr int HUNGER_BACKGROUND = 6;
// The backgrounds of the last three steps, n = 3, 2, 1.
constexpr int LAST_STEP_BACKGROUNDS[3] = {7, 2, 4};
// The hatched part shrinks by this much a step once fewer steps than BAR_FULL_STEPS are left.
constexpr int BAR_STEP_PIXELS = 12;
constexpr int BAR_FULL_STEPS = 50;
constexpr unsigned STEP_MS = 350;
constexpr int STEP_CLICK_HZ = 20;
constexpr unsigned STEP_CLICK_MS = 3;

} // namespace

void martini_sound() {
    for (int i = 10; i <= 68; i += 2) {
        sound_if_on(i * 50);
        delay(unsigned(72 - i));
        // Drawn whether or not the speaker may sound, so the game stays the same.
        sound_if_on(random_below(1000));
    }
    nosound();
}

void hunger_mode() {
    martini_sound();
    setbkcolor(HUNGER_BACKGROUND);
    for (int n = game.level + 2; n >= 1; --n) {
        if (n <= 3)
            setbkcolor(LAST_STEP_BACKGROUNDS[n - 1]);
        const int old_col = game.worm_col;
        const int old_row = game.worm_row;
        steer_worm();
        step_worm();
        board.at(old_col, old_row) = WORM_TRAIL;
        draw_cell(old_col, old_row, WORM_TRAIL, COPY_PUT);
        draw_cell(game.worm_col, game.worm_row, HEAD_FORCEFIELD, COPY_PUT);
        const int c = board.at(game.worm_col, game.worm_row);
        if (c == BARREN_AREA) {
            lose_worm();
            break;
        }
        if (c > EMPTY_SPACE) {
            sound_if_on(c * 200);
            // Each object past EMPTY_SPACE is worth one hundred more, and shows its award image.
            const int hundreds = c - EMPTY_SPACE;
            draw_cell(game.worm_col, game.worm_row, AWARD_IMAGE_BASE + hundreds, COPY_PUT);
            game.score += std::uint32_t(hundreds * 100);
            show_score();
        }
        draw_countdown_bar(std::min(n, BAR_FULL_STEPS) * BAR_STEP_PIXELS + PAUSE_BAR_LEFT);
        delay(STEP_MS);
        sound_if_on(STEP_CLICK_HZ);
        delay(STEP_CLICK_MS);
        nosound();
    }
    draw_countdown_bar(BAR_ALL_RED);
    setbkcolor(profile.background_colour);
}
