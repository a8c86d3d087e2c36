// What the page's test hook sees of the games: how many started, the ticks of the present one and
// where the worm is and heads. Attached only when the page asks for it.
#include <string>

#include "base/board.h"
#include "game/game_hook.h"

namespace {

long games = 0;
long ticks = 0;
std::string state;

void on_game_event(GameEvent event, unsigned) {
    if (event == GameEvent::STARTED) {
        ++games;
        ticks = 0;
    } else if (event == GameEvent::TICK_ENDED) {
        ++ticks;
    }
}

} // namespace

extern "C" {

void web_watch_games() {
    game_hook = on_game_event;
}

// The games seen so far as one JSON object; valid until the next call.
const char* web_game_state() {
    state = "{\"games\":" + std::to_string(games) + ",\"ticks\":" + std::to_string(ticks) +
            ",\"col\":" + std::to_string(game.worm_col) +
            ",\"row\":" + std::to_string(game.worm_row) + ",\"dx\":" + std::to_string(game.dir_x) +
            ",\"dy\":" + std::to_string(game.dir_y) +
            ",\"game_over\":" + std::to_string(game.game_over) +
            ",\"score\":" + std::to_string(game.score) + "}";
    return state.c_str();
}

} // extern "C"
