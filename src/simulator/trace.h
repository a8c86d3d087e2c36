// What the simulator sees of a game: the tick count for until-tick and the JSON Lines trace.
#pragma once

#include <functional>
#include <ostream>

#include "platform/sim/sim_backend.h"
#include "simulator/game_results.h"

namespace simulator {

// Attaches the game hook: every game start and tick end reaches backend, and a trace line goes
// to trace_out when it is given; after_tick, when set, sees each tick end before backend does;
// game_results, when given, sees each game's start and end.
void watch_games(sim::SimBackend& backend, std::ostream* trace_out,
                 std::function<void(long tick)> after_tick = {},
                 GameResults* game_results = nullptr);
// Detaches it.
void stop_watching_games();

} // namespace simulator
