/*
 * Turns the events of the game hook into what the simulator needs: JSON lines for the trace, calls
 * to the results and the tick observer, and word to the backend that its game count has moved.
 * watch_games fills the shared pointers below and installs on_game_event, which handles the events
 * until stop_watching_games takes it out again. The pointers are borrowed, so what they point to
 * must outlive the watching.
 */
#include "simulator/trace.h"

#include <charconv>
#include <iterator>
#include <string>
#include <utility>

#include "base/board.h"
#include "base/globals.h"
#include "game/game_hook.h"

namespace simulator {

namespace {

sim::SimBackend* watched_backend = nullptr;
std::ostream* trace = nullptr;
std::function<void(long tick)> tick_observer;
GameResults* results = nullptr;

// The board's cells as hex digits, row by row, after what line already holds.
void append_board_hex(std::string& line) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    const std::size_t start = line.size();
    // Grown once, then filled through a pointer: 18 rows of 23 cells add 414 digits. The mask
    // keeps each cell to one digit, so a kind above 15 would show only its low four bits.
    line.resize(start + std::size_t(profile.board_rows) * BOARD_COLS);
    char* digit = line.data() + start;
    for (int row = 0; row < profile.board_rows; ++row) {
        for (int col = 0; col < BOARD_COLS; ++col)
            *digit++ = HEX_DIGITS[board.at(col, row) & 0x0F];
    }
}

// name then value, as in `,"name":value`.
void append_field(std::string& line, const char* name, long long value) {
    line += name;
    // A 64-bit value takes at most 20 characters with its sign, so to_chars has room and its error
    // code is not looked at.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    line.append(digits, end);
}

void write_game_line(unsigned seed) {
    *trace << "{\"game\":" << game_count.games << ",\"seed\":" << seed << ",\"adapter\":" << adapter
           << ",\"sound\":" << sound_on << "}\n";
}

// Built whole and written at once: a deep game writes one line a tick.
void write_tick_line() {
    // Static, so that the buffer's capacity is kept from one tick to the next.
    static std::string line;
    line.clear();
    const std::pair<const char*, long long> fields[] = {
        {"{\"tick\":", game_count.ticks},
        {",\"level\":", game.level},
        {",\"level_in_cycle\":", game.level_in_cycle},
        {",\"score\":", game.score},
        {",\"worms\":", game.worms_left},
        {",\"forcefields\":", game.forcefields},
        {",\"pause\":", game.pause_available},
        {",\"safelane\":", game.safelane_col},
        {",\"col\":", game.worm_col},
        {",\"row\":", game.worm_row},
        {",\"dx\":", game.dir_x},
        {",\"dy\":", game.dir_y},
        {",\"game_over\":", game.game_over},
    };
    for (const auto& [name, value] : fields)
        append_field(line, name, value);
    line += ",\"board\":\"";
    append_board_hex(line);
    line += "\"}\n";
    trace->write(line.data(), std::streamsize(line.size()));
}

void on_game_event(GameEvent event, unsigned seed) {
    if (event == GameEvent::STARTED) {
        if (trace)
            write_game_line(seed);
        if (results)
            results->game_started();
        watched_backend->count_changed();
        return;
    }
    if (event == GameEvent::ENDED) {
        if (results)
            results->game_ended();
        return;
    }
    if (trace)
        write_tick_line();
    // The trace line is already written, so it shows the game before anything the observer
    // changes.
    if (tick_observer)
        tick_observer(game_count.ticks);
    watched_backend->count_changed();
}

} // namespace

void watch_games(sim::SimBackend& backend, std::ostream* trace_out,
                 std::function<void(long tick)> after_tick, GameResults* game_results) {
    watched_backend = &backend;
    results = game_results;
    trace = trace_out;
    tick_observer = std::move(after_tick);
    // The backend reads these counts through the callback below, so they are zeroed before it is
    // attached.
    game_count = {};
    backend.watch_count([] {
        return sim::SimBackend::GameCount{game_count.games, game_count.ticks};
    });
    // Last, so that the first event finds the pointers set.
    game_hook = on_game_event;
}

void stop_watching_games() {
    game_hook = nullptr;
    // Null when nothing is being watched, as on a second call.
    if (watched_backend)
        watched_backend->watch_count(nullptr);
    watched_backend = nullptr;
    trace = nullptr;
    results = nullptr;
    tick_observer = nullptr;
}

} // namespace simulator
