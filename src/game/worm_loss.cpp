// The loss of a worm and the end of the game, which the cell effects and hunger mode share.
#include "game/worm_loss.h"

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "game/board_effects.h"
#include "game/status_line.h"
#include "input/waits.h"
#include "platform/graphics.h"

void lose_worm() {
    warble_sound();
    board.at(game.worm_col, game.worm_row) = BARREN_AREA;
    --game.worms_left;
    // The banner sets game.game_over, which the next test reads to skip the wipe.
    if (game.worms_left == 0)
        game_over_banner();
    if (game.game_over == 0)
        wipe_board(0);
    // Drawn after the wipe or the banner, so the head's cell shows as barren in either case.
    draw_cell(game.worm_col, game.worm_row, BARREN_AREA, COPY_PUT);
    show_counters();
}

void game_over_banner() {
    constexpr int BANNER_BACKGROUND = 6;
    constexpr int BANNER_FILL_COLOUR = 4;
    constexpr int BANNER_DEPTH = 12;
    constexpr char BANNER_TEXT[] = "  GAME OVER!  ";
    // Brings WORMS on screen down to zero before the wait below holds the game.
    show_counters();
    // Besides stopping the wipe in lose_worm, this makes play_game skip growth and leave its loop.
    game.game_over = 1;
    setbkcolor(BANNER_BACKGROUND);
    setfillstyle(CLOSE_DOT_FILL, BANNER_FILL_COLOUR);
    const ScreenBox& box = profile.banner_box;
    bar3d(box.left, box.top, box.right, box.bottom, BANNER_DEPTH, profile.banner_top_flag);
    setcolor(profile.banner_text_colour);
    outtextxy(box.left, profile.banner_text_y, BANNER_TEXT);
    wait_for_key_or_button();
}
