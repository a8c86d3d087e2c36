// How many times faster than real time the simulator runs: ten virtual minutes of the program
// waiting at its title and at its menu with no input, and games played by a diving bot (EGA,
// QUIET): a deep game of DEEP_TICKS ticks without and with the trace and with every pause taken,
// and a longer one timed by the depth it is played at. Each figure is the fastest of RUNS.
// With --scripts DIR it only writes the deep games' scripts there, for kelvox-sim under a profiler.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
// The bot's game reaches level 1,000 by about tick 6,500 and ends near tick 8,200.
constexpr long DEPTH_TICKS = 8000;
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

// The level bands of the depth table, by their first level.
struct Band {
    const char* label;
    int first_level;
};
constexpr Band BANDS[] = {
    {"levels 1-9", 1},       {"levels 10-99", 10},   {"levels 100-499", 100},
    {"levels 500-999", 500}, {"levels 1000+", 1000},
};
constexpr std::size_t BAND_COUNT = std::size(BANDS);

std::size_t band_of(int level) {
    std::size_t band = 0;
    while (band + 1 < BAND_COUNT && level >= BANDS[band + 1].first_level)
        ++band;
    return band;
}

// Host and virtual time of the ticks played in each band, by the level a tick starts at.
struct BandTimes {
    std::array<long, BAND_COUNT> ticks{};
    std::array<double, BAND_COUNT> virtual_seconds{};
    std::array<double, BAND_COUNT> host_seconds{};
};

// The depth game's ticks timed one by one, RUNS times; each band keeps its fastest run.
void depth_table(const std::string& script, const std::vector<std::string>& words) {
    using Clock = std::chrono::steady_clock;
    BandTimes fastest;
    fastest.host_seconds.fill(1e300);
    for (int run_number = 0; run_number < RUNS; ++run_number) {
        BandTimes times;
        Clock::time_point last_host;
        pc::Nanoseconds last_virtual = 0;
        int level = 1;
        const auto after_tick = [&](long tick) {
            const Clock::time_point host = Clock::now();
            const pc::Nanoseconds now = pc::now_ns();
            // The first tick's time is the way through the title and menu: left out.
            if (tick > 1) {
                const std::size_t band = band_of(level);
                ++times.ticks[band];
                times.virtual_seconds[band] += double(now - last_virtual) / 1e9;
                times.host_seconds[band] += std::chrono::duration<double>(host - last_host).count();
            }
            level = game.level;
            last_host = host;
            last_virtual = now;
        };
        Scenario scenario{"EGA depth game", script, words, false, after_tick, 1};
        int status = 0;
        run_once(scenario, status);
        for (std::size_t b = 0; b < BAND_COUNT; ++b) {
            fastest.ticks[b] = times.ticks[b];
            fastest.virtual_seconds[b] = times.virtual_seconds[b];
            fastest.host_seconds[b] = std::min(fastest.host_seconds[b], times.host_seconds[b]);
        }
    }
    std::printf("depth table (the depth game's ticks by the level they start at, fastest of %d):\n",
                RUNS);
    for (std::size_t b = 0; b < BAND_COUNT; ++b) {
        if (fastest.ticks[b] == 0) {
            std::printf("  %-16s no ticks\n", BANDS[b].label);
            continue;
        }
        std::printf("  %-16s %6ld ticks %7.1f virtual s in %8.4f host s: %9.0f times real time\n",
                    BANDS[b].label, fastest.ticks[b], fastest.virtual_seconds[b],
                    fastest.host_seconds[b], fastest.virtual_seconds[b] / fastest.host_seconds[b]);
    }
}

const std::vector<std::string> DEEP_WORDS = {"EGA", "QUIET"};

// The bot's game played once, untimed, as far as DEPTH_TICKS.
bench::DeepDiver dive() {
    bench::DeepDiver diver;
    const std::string script =
        std::string(TO_A_GAME) + "until-tick " + std::to_string(DEPTH_TICKS) + "\nclose\n";
    run({"EGA deep, bot", script, DEEP_WORDS, false,
         [&diver](long tick) { diver.after_tick(tick); }, 1});
    return diver;
}

// The deep game, the pause-heavy game and the depth game as scripts of kelvox-sim in dir.
int write_scripts(const fs::path& dir) {
    const bench::DeepDiver diver = dive();
    const std::pair<const char*, std::string> scripts[] = {
        {"deep.txt", diver.script(DEEP_TICKS)},
        {"pauses.txt", diver.script(DEEP_TICKS, true)},
        {"depth.txt", diver.script(diver.ticks())},
    };
    for (const auto& [name, keys] : scripts) {
        std::ofstream out(dir / name);
        out << TO_A_GAME << keys << "close\n";
        if (!out) {
            std::printf("cannot write %s\n", (dir / name).c_str());
            return 1;
        }
    }
    std::printf("scripts in %s; run: kelvox-sim --script FILE EGA QUIET\n", dir.c_str());
    return 0;
}

// The game the bot plays once, untimed, then the same keys as plain scripts, timed: its first
// DEEP_TICKS ticks without and with the trace and with every pause taken, and all of it, as far
// as DEPTH_TICKS, band by band.
void deep_games() {
    const std::vector<std::string>& words = DEEP_WORDS;
    const bench::DeepDiver diver = dive();
    const int bot_level = game.level;
    const long bot_ticks = diver.ticks();

    const std::string script = std::string(TO_A_GAME) + diver.script(DEEP_TICKS) + "close\n";
    const Outcome plain = run({"EGA deep game", script, words});
    const int level = game.level;
    const Outcome traced = run({"EGA deep, trace", script, words, true});
    std::printf("deep game: %ld ticks, level %d, %.0f ticks a host second; the trace costs "
                "%+.1f%%\n",
                DEEP_TICKS, level, double(DEEP_TICKS) / plain.host_seconds,
                100.0 * (traced.host_seconds / plain.host_seconds - 1.0));

    const std::string paused = std::string(TO_A_GAME) + diver.script(DEEP_TICKS, true) + "close\n";
    run({"EGA deep, pauses", paused, words});
    std::printf("pause-heavy game: the deep game with every pause taken, level %d\n", game.level);

    std::printf("depth game: %ld ticks (the bot's run: %ld ticks to level %d)\n", bot_ticks,
                bot_ticks, bot_level);
    depth_table(std::string(TO_A_GAME) + diver.script(bot_ticks) + "close\n", words);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--scripts")
        return write_scripts(argv[2]);
    const Scenario scenarios[] = {
        {"EGA title", TEN_MINUTES, {"EGA"}},
        {"CGA title", TEN_MINUTES, {"CGA"}},
        {"EGA menu", std::string(TO_THE_MENU) + TEN_MINUTES, {"EGA"}},
        {"CGA menu", std::string(TO_THE_MENU) + TEN_MINUTES, {"CGA"}},
    };
    for (const Scenario& scenario : scenarios)
        run(scenario);
    deep_games();
}
