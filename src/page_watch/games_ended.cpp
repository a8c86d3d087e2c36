// What the page's recording links ask of the games: whether one has ended since the program
// started (after its name entry, its table saved) and none is being played now.
#include "game/game_hook.h"

namespace {

bool ended = false;
bool playing = false;

void on_game_event(GameEvent event, unsigned) {
    if (event == GameEvent::STARTED) {
        playing = true;
    } else if (event == GameEvent::ENDED) {
        playing = false;
        ended = true;
    }
}

} // namespace

extern "C" {

// From now on the games are watched.
void web_watch_game_ends() {
    game_hook = on_game_event;
}

// 1 once a game has ended and while no other is being played.
int web_game_ended() {
    return ended && !playing ? 1 : 0;
}

} // extern "C"
