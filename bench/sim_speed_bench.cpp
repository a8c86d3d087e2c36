// How many times faster than real time the simulator runs: ten virtual minutes of the program
// waiting at its title and at its menu with no input, and a deep game of DEEP_TICKS ticks played
// by a diving bot (EGA, QUIET), without and with the trace. Each figure is the fastest of RUNS.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/board.h"
#include "deep_diver.h"
#include "platform/clock.h"
#include "simulator/simulation.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TEN_MINUTES = "wait 600000\nclose\n";
constexpr const char* TO_THE_MENU = "wait 20000\nkey Enter\nuntil-text \"Exit The Program\"\n";
// From the title to a game: the menu's "Play Kelvox" line is five below the first.
constexpr const char* TO_A_GAME = "wait 8000\nkey Space\nuntil-text \"Exit The Program\"\n"
                                  "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";
constexpr long DEEP_TICKS = 1500;
constexpr int RUNS = 15;

struct Scenario {
    const char* label;
    std::string script;
    std::vector<std::string> words;
    bool trace = false;
    std::function<void(long tick)> after_tick{};
    int runs = RUNS; // the fastest one counts: the host is shared
};

struct Outcome {
    double virtual_seconds = 0;
    double host_seconds = 0;
};

// The shape files lie beside the executables.
void copy_shape_files(const fs::path& to) {
    fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* name : {"kelvox.ega", "kelvox.cga"}) {
        if (fs::exists(bin / name))
            fs::copy_file(bin / name, to / name, fs::copy_options::overwrite_existing);
    }
}

Outcome run_once(const Scenario& scenario, int& status) {
    std::string pattern = (fs::temp_directory_path() / "kelvox-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::printf("%s: cannot create a temporary directory\n", scenario.label);
        return {};
    }
    fs::path dir = pattern;
    fs::path previous = fs::current_path();
    copy_shape_files(dir);
    fs::current_path(dir);

    // power_on leaves the game's state as the last run left it (a game's direction carries into
    // the next); a new process would start from these.
    game = GameState{};
    board = Board{};
    simulator::SimulationOptions options;
    options.script = scenario.script;
    options.words = scenario.words;
    options.after_tick = scenario.after_tick;
    if (scenario.trace)
        options.trace_path = (dir / "trace.jsonl").string();
    auto start = std::chrono::steady_clock::now();
    status = simulator::run_simulation(options);
    Outcome outcome;
    outcome.host_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.virtual_seconds = double(pc::now_ns()) / 1e9;

    fs::current_path(previous);
    fs::remove_all(dir);
    return outcome;
}

Outcome run(const Scenario& scenario) {
    int status = 0;
    Outcome fastest = run_once(scenario, status);
    for (int i = 1; i < scenario.runs; ++i) {
        const Outcome outcome = run_once(scenario, status);
        if (outcome.host_seconds < fastest.host_seconds)
            fastest = outcome;
    }
    std::printf("%-16s %7.1f virtual s in %8.4f host s: %9.0f times real time (status %d, "
                "fastest of %d)\n",
                scenario.label, fastest.virtual_seconds, fastest.host_seconds,
                fastest.host_seconds > 0 ? fastest.virtual_seconds / fastest.host_seconds : 0.0,
                status, scenario.runs);
    return fastest;
}

// The game the bot plays once, untimed, then the same keys as a plain script, timed.
void deep_game() {
    const std::string ending = "until-tick " + std::to_string(DEEP_TICKS) + "\nclose\n";
    const std::vector<std::string> words = {"EGA", "QUIET"};
    bench::DeepDiver diver;
    run({"EGA deep, bot", std::string(TO_A_GAME) + ending, words, false,
         [&diver](long tick) { diver.after_tick(tick); }, 1});
    const int bot_level = game.level;
    const std::string script = std::string(TO_A_GAME) + diver.script() + ending;
    const Outcome plain = run({"EGA deep game", script, words});
    const int level = game.level;
    const Outcome traced = run({"EGA deep, trace", script, words, true});
    std::printf("deep game: %ld ticks, level %d (the bot's run: %d), %.0f ticks a host second; "
                "the trace costs %+.1f%%\n",
                DEEP_TICKS, level, bot_level, double(DEEP_TICKS) / plain.host_seconds,
                100.0 * (traced.host_seconds / plain.host_seconds - 1.0));
}

} // namespace

int main() {
    const Scenario scenarios[] = {
        {"EGA title", TEN_MINUTES, {"EGA"}},
        {"CGA title", TEN_MINUTES, {"CGA"}},
        {"EGA menu", std::string(TO_THE_MENU) + TEN_MINUTES, {"EGA"}},
        {"CGA menu", std::string(TO_THE_MENU) + TEN_MINUTES, {"CGA"}},
    };
    for (const Scenario& scenario : scenarios)
        run(scenario);
    deep_game();
}
