// The game: its set-up, the tick loop, the worm's step and the pause.
#include "game/game_loop.h"

#include "base/board.h"
#include "base/globals.h"
#include "base/sounds.h"
#include "game/effects.h"
#include "game/game_hook.h"
#include "game/growth.h"
#include "game/status_line.h"
#include "input/steering.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "screens/top_forty_screen.h"

namespace {

constexpr int BOARD_COLOUR = 4;      // the EGA board's red
constexpr int CGA_BOARD_OUTLINE = 1; // the CGA board's frame
constexpr int TICK_CLICK_HZ = 2240;
constexpr unsigned TICK_CLICK_MS = 2;
// Quitting needs both bits, so the loop compares the masked shift state with the whole of this
// value; testing it against zero would let Ctrl or Alt alone end a game.
constexpr int QUIT_KEYS = pc::SHIFT_CTRL | pc::SHIFT_ALT;

constexpr int PAUSE_STEPS = 202;
constexpr int PAUSE_STEP_PIXELS = 3;
constexpr int PAUSE_CLICK_HZ = 20;
constexpr unsigned PAUSE_STEP_MS = 10;

// The two directions must be copied out before the assignment, which puts each other field back to
// its GameState default.
void reset_game_state() {
    // The worm sets off the way the last game's worm went.
    const std::int16_t dir_x = game.dir_x;
    const std::int16_t dir_y = game.dir_y;
    game = GameState{};
    game.dir_x = dir_x;
    game.dir_y = dir_y;
}

void draw_game_screen() {
    setgraphmode(profile.graph_mode);
    const ScreenBox& box = profile.board_box;
    if (on_cga()) {
        setbkcolor(profile.background_colour);
    } else {
        // The screen is composed on page 1 while page 0 shows.
        setvisualpage(0);
        setactivepage(1);
        setfillstyle(SOLID_FILL, profile.status_bar_colour);
        bar(box.left, 0, box.right, STATUS_BOTTOM);
    }
    show_counters();
    // show_counters leaves the value colour set, and show_status_labels draws in whatever colour
    // is current, so the label colour has to be set between the two.
    setcolor(profile.status_label_colour);
    show_status_labels();
    if (on_cga()) {
        setcolor(CGA_BOARD_OUTLINE);
        rectangle(box.left, box.top, box.right, box.bottom);
    } else {
        setfillstyle(SOLID_FILL, BOARD_COLOUR);
        bar(box.left, box.top, box.right, box.bottom);
        // Page 1 stays the active page as well, so from here on drawings land directly on the
        // visible screen.
        setvisualpage(1);
    }
}

} // namespace

// At level 120 and place 20 in the cycle, cycles is 3, factor is 8 / 3 = 2 and the wait is 2 * 30
// = 60. The wrap in descend_levels brings level_in_cycle back to 1 after 50, which keeps the
// difference from going negative before play_game casts it to unsigned.
std::int16_t tick_delay() {
    // 16-bit arithmetic in this order: the factor reaches 0 from level 400 on.
    const std::int16_t cycles = std::int16_t(game.level / 50 + 1);
    const std::int16_t factor = std::int16_t(8 / cycles);
    return std::int16_t(factor * (50 - game.level_in_cycle));
}

void play_game() {
    const std::uint16_t seed = std::uint16_t(idle_counter);
    dos::srand(seed);
    // The hook gets the same 16-bit value that srand got, not the wider counter.
    notify_game_hook(GameEvent::STARTED, seed);
    reset_game_state();
    draw_game_screen();
    clear_board();
    for (;;) {
        move_worm();
        if (game.game_over == 0) {
            evolve_objects();
            show_score();
            sound_if_on(TICK_CLICK_HZ);
            delay(TICK_CLICK_MS);
            nosound();
            delay(unsigned(tick_delay()));
        }
        // Told before the exit test, so the tick that ends the game is counted too.
        notify_game_hook(GameEvent::TICK_ENDED);
        if ((bioskey(pc::BIOSKEY_SHIFT_STATE) & QUIT_KEYS) == QUIT_KEYS || game.game_over != 0)
            break;
    }
    restorecrtmode();
    enter_top_forty();
    notify_game_hook(GameEvent::ENDED);
}

void move_worm() {
    if (button_pressed(BUTTON_2) != 0 && game.pause_available != 0)
        pause_game();
    int image = WORM_HEAD;
    // Bound before step_worm changes the position, so it still names the cell being left. Growth
    // may have raised that cell since the last step, hence the fresh mark.
    std::int8_t& old_cell = board.at(game.worm_col, game.worm_row);
    if (old_cell != BARREN_AREA) {
        draw_cell(game.worm_col, game.worm_row, WORM_TRAIL, COPY_PUT);
        old_cell = WORM_TRAIL;
    }
    if (button_pressed(BUTTON_1) != 0 && game.forcefields > 0) {
        image = HEAD_FORCEFIELD;
        --game.forcefields;
        show_counters();
    }
    steer_worm();
    step_worm();
    std::int8_t& cell = board.at(game.worm_col, game.worm_row);
    // The plain head shows the object it enters through it.
    const int op = (image == WORM_HEAD && cell >= PIGMAN) ? AND_PUT : COPY_PUT;
    draw_cell(game.worm_col, game.worm_row, image, op);
    // Under a forcefield the entered cell has no effect and becomes trail, even if it was
    // BARREN_AREA.
    if (image == WORM_HEAD)
        apply_cell_effect();
    else
        cell = WORM_TRAIL;
    // Hunger mode may have moved the head on.
    std::int8_t& final_cell = board.at(game.worm_col, game.worm_row);
    // lose_worm and descend_levels leave BARREN_AREA under the head, and it must survive the step.
    if (final_cell != BARREN_AREA)
        final_cell = WORM_TRAIL;
}

void clear_board() {
    for (int row = 0; row < profile.board_rows; ++row) {
        for (int col = 0; col < BOARD_COLS; ++col) {
            board.at(col, row) = EMPTY_SPACE;
            draw_cell(col, row, EMPTY_SPACE, COPY_PUT);
        }
    }
}

void pause_game() {
    for (int n = PAUSE_STEPS; n >= 1; --n) {
        draw_countdown_bar(n * PAUSE_STEP_PIXELS + PAUSE_BAR_LEFT);
        sound_if_on(PAUSE_CLICK_HZ);
        delay(PAUSE_STEP_MS);
        nosound();
    }
    draw_countdown_bar(BAR_ALL_RED);
    // One pause spends the whole count, however many levels have added to it.
    game.pause_available = 0;
}
