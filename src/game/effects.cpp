// The effects of entering a cell that act on the worm and its counters.
#include "game/effects.h"

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "game/board_effects.h"
#include "game/hunger_mode.h"
#include "game/status_line.h"
#include "game/worm_loss.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/speaker.h"

namespace {

constexpr int MAX_FORCEFIELDS = 10;
constexpr int MAX_WORMS = 10;
constexpr int LEVELS_PER_CYCLE = 50;
// From these places in the cycle on, the SAFELANE steps left, then also jumps.
constexpr int SAFELANE_STEP_FROM = 30;
constexpr int SAFELANE_JUMP_FROM = 35;

std::int8_t& head_cell() {
    return board.at(game.worm_col, game.worm_row);
}

void draw_head_as(int image) {
    draw_cell(game.worm_col, game.worm_row, image, COPY_PUT);
}

} // namespace

void apply_cell_effect() {
    switch (head_cell()) {
    case WORM_TRAIL:
    case PIGMAN:
    case BARREN_AREA:
        lose_worm();
        break;
    case TRANSPORT:
        descend_levels(1);
        break;
    case PALMTREE:
        palmtree_award();
        break;
    case DOWN_ARROW:
        devolve_objects();
        break;
    case MARTINI:
        hunger_mode();
        break;
    case EXTRAMAN:
        extra_worm();
        break;
    case DEMON:
        demon_attack();
        break;
    case SUPER_TRANSPORT:
        descend_levels(6);
        break;
    case SUNNY_ISLAND:
        trail_to_barren();
        break;
    case CROSS:
        cross_clear();
        break;
    case PRE_BARREN_AREA:
        clear_pre_barren();
        break;
    default:
        break;
    }
}

void descend_levels(int n) {
    head_cell() = BARREN_AREA;
    // Nothing here waits or looks: only the last level's score can be seen.
    ScoreDrawing score;
    for (int i = 0; i < n; ++i) {
        wipe_board(1, score);
        ++game.level;
        ++game.level_in_cycle;
        if (game.level_in_cycle == LEVELS_PER_CYCLE + 1)
            game.level_in_cycle = 1;
        if (game.forcefields < MAX_FORCEFIELDS)
            ++game.forcefields;
        ++game.pause_available;
        score.changed();
        show_level();
        show_forcefields();
        if (game.level_in_cycle >= SAFELANE_STEP_FROM)
            --game.safelane_col;
        if (game.level_in_cycle >= SAFELANE_JUMP_FROM)
            random_safelane();
    }
    score.finish();
    draw_head_as(BARREN_AREA);
}

void palmtree_award() {
    const int k = random_below(10) + 1;
    // Left on: the tick's click ends it.
    sound_if_on(k * 200);
    draw_head_as(AWARD_IMAGE_BASE + k);
    game.score += std::uint32_t(k * 100);
    show_score();
}

void extra_worm() {
    if (game.worms_left < MAX_WORMS) {
        sound_if_on(400);
        delay(250);
        sound_if_on(3500);
        delay(150);
        game.score += 3000;
        ++game.worms_left;
    }
    show_counters();
}

void demon_attack() {
    const int k = random_below(4);
    // The losses stop with the last worm, so WORMS never counts below zero.
    for (int i = 0; i < k && game.worms_left > 0; ++i) {
        demon_sound();
        --game.worms_left;
        if (game.worms_left == 0)
            game_over_banner();
        show_counters();
    }
}
