// The one place where a simulator may watch a game; nothing is attached in the real program.
#pragma once

enum class GameEvent {
    STARTED,    // right after srand; seed is the value handed to it
    TICK_ENDED, // where the tick loop tests Ctrl and Alt
    ENDED,      // after the Top Forty's name entry, the table saved
};

inline void (*game_hook)(GameEvent event, unsigned seed) = nullptr;

// Tells the attached hook, if any, of event.
inline void notify_game_hook(GameEvent event, unsigned seed = 0) {
    if (game_hook)
        game_hook(event, seed);
}
