// One run of the program on the simulator backend, in the current directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_backend.h"

namespace simulator {

struct SimulationOptions {
    std::string script;       // the script's text, when script_path is empty
    std::string script_path;  // the script's file, read as it streams in
    std::string trace_path;   // empty: no trace
    std::string speaker_path; // empty: no speaker log
    std::string record_path;  // empty: no recording made
    std::string games_path;   // empty: no JSON line per game ended
    std::uint64_t max_seconds = sim::DEFAULT_MAX_SECONDS;
    std::vector<std::string> words; // the program's command line
    // Called at the end of every tick of a game, before the script's commands due then: a bot
    // may read the board and push keys.
    std::function<void(long tick)> after_tick;
};

// The emulated PC and the program's flags as at power-on.
void power_on();

// Runs the program from power-on to its end; the exit status (124 at the time limit, 125 for a
// faulty script, with a message on standard error). A script that is a self-contained recording
// runs in a scratch folder on its own starting files, with its words when options gives none.
int run_simulation(const SimulationOptions& options);

} // namespace simulator
