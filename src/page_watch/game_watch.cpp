// What the page's test hook sees of the games: how many started, the ticks of the present one,
// where the worm is and heads, and the keyboard's shift state (the Shift keys are the game's
// buttons). Counted from when the page asks for it.
#include <string>

#include "base/board.h"
#include "game/game_hook.h"
#include "platform/keyboard.h"

namespace {

std::string state;

} // namespace

extern "C" {

void web_watch_games() {
    game_count = {};
}

// The games seen so far as one JSON object; valid until the next call.
const char* web_game_state() {
    state = "{\"games\":" + std::to_string(game_count.games) +
            ",\"ticks\":" + std::to_string(game_count.ticks) +
            ",\"col\":" + std::to_string(game.worm_col) +
            ",\"row\":" + std::to_string(game.worm_row) + ",\"dx\":" + std::to_string(game.dir_x) +
            ",\"dy\":" + std::to_string(game.dir_y) +
            ",\"game_over\":" + std::to_string(game.game_over) +
            ",\"score\":" + std::to_string(game.score) +
            ",\"shift\":" + std::to_string(pc::keyboard_shift_state()) + "}";
    return state.c_str();
}

} // extern "C"
