/*
 * Counts the games and their ticks through the game hook and, when given a stream, writes a JSON
 * line for each event. watch_games resets the counts and installs on_game_event, which works on
 * the file-level state until stop_watching_games clears it. The backend and the stream are only
 * borrowed, so both must outlive the watch.
 */
#include "sim/trace.h"

#include <string>

#include "base/board.h"
#include "base/globals.h"
#include "game/game_hook.h"

namespace sim {

namespace {

SimBackend* watched_backend = nullptr;
std::ostream* trace = nullptr;
long games = 0;
long ticks = 0;

// One digit a cell, row after row from the top left, from the low four bits: a cell of 0x1B gives
// b.
std::string board_hex() {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string cells;
    for (int row = 0; row < profile.board_rows; ++row) {
        for (int col = 0; col < BOARD_COLS; ++col)
            cells += HEX_DIGITS[board.at(col, row) & 0x0F];
    }
    return cells;
}

void write_game_line(unsigned seed) {
    *trace << "{\"game\":" << games << ",\"seed\":" << seed << ",\"adapter\":" << adapter
           << ",\"sound\":" << sound_on << "}\n";
}

void write_tick_line() {
    *trace << "{\"tick\":" << ticks << ",\"level\":" << game.level
           << ",\"level_in_cycle\":" << game.level_in_cycle << ",\"score\":" << game.score
           << ",\"worms\":" << game.worms_left << ",\"forcefields\":" << game.forcefields
           << ",\"pause\":" << game.pause_available << ",\"safelane\":" << game.safelane_col
           << ",\"col\":" << game.worm_col << ",\"row\":" << game.worm_row
           << ",\"dx\":" << game.dir_x << ",\"dy\":" << game.dir_y
           << ",\"game_over\":" << game.game_over << ",\"board\":\"" << board_hex() << "\"}\n";
}

void on_game_event(GameEvent event, unsigned seed) {
    if (event == GameEvent::STARTED) {
        ++games;
        // Ticks are numbered within a game, so the first tick line of each game says 1.
        ticks = 0;
        if (trace)
            write_game_line(seed);
        return;
    }
    ++ticks;
    if (trace)
        write_tick_line();
    // Told last, when the count is raised and the tick's line is written.
    watched_backend->count_changed();
}

} // namespace

void watch_games(SimBackend& backend, std::ostream* trace_out) {
    watched_backend = &backend;
    trace = trace_out;
    games = 0;
    ticks = 0;
    backend.watch_count([] { return ticks; });
    game_hook = on_game_event;
}

void stop_watching_games() {
    // The hook goes first, since on_game_event uses watched_backend without a null check.
    game_hook = nullptr;
    if (watched_backend)
        watched_backend->watch_count(nullptr);
    watched_backend = nullptr;
    trace = nullptr;
}

} // namespace sim
