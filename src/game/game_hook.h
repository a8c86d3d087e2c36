// The one place where the simulator or the page may watch a game: a count kept always, and a
// hook that the simulator and the page (the links to a game's recording) attach.
#pragma once

enum class GameEvent {
    STARTED,    // right after srand; seed is the value handed to it
    TICK_ENDED, // where the tick loop tests Ctrl and Alt
    ENDED,      // after the Top Forty's name entry, the table saved
};

inline void (*game_hook)(GameEvent event, unsigned seed) = nullptr;

// The games started since a watcher last set it to zero, and the ticks ended in the present one.
struct GameCount {
    long games = 0;
    long ticks = 0;
};
inline GameCount game_count;

// Counts event, then tells the attached hook, if any, of it.
inline void notify_game_hook(GameEvent event, unsigned seed = 0) {
    if (event == GameEvent::STARTED) {
        ++game_count.games;
        game_count.ticks = 0;
    } else if (event == GameEvent::TICK_ENDED) {
        ++game_count.ticks;
    }
    if (game_hook)
        game_hook(event, seed);
}
