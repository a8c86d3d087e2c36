/*
 * Runs the game once on a simulated backend and returns its exit status. run_simulation first
 * reads the script and opens the outputs, then sets up a scratch folder if the recording brings
 * its own files, powers on, and attaches the recorder, the backend and the game watchers before
 * calling kelvox_main. The attached objects are locals of run_simulation, so they are detached
 * again before it returns.
 */
#include "simulator/simulation.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/globals.h"
#include "platform/clock.h"
#include "platform/gameport.h"
#include "platform/graphics.h"
#include "platform/input_recorder.h"
#include "platform/keyboard.h"
#include "platform/power_on.h"
#include "platform/process.h"
#include "platform/recording_start.h"
#include "platform/scratch_folder.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"
#include "simulator/recording_header.h"
#include "simulator/trace.h"

namespace simulator {

void power_on() {
    pc::power_on();
    program_flags = {};
}

namespace {

// An empty path gives null, which the callers read as output not asked for; a path that cannot be
// opened throws.
std::unique_ptr<std::ofstream> open_output(const std::string& path) {
    if (path.empty())
        return nullptr;
    auto out = std::make_unique<std::ofstream>(path, std::ios::binary);
    if (!*out)
        throw std::runtime_error("cannot write " + path);
    return out;
}

pc::Script read_script(const SimulationOptions& options) {
    if (options.script_path.empty())
        return pc::parse_script(options.script);
    std::ifstream in(options.script_path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the script " + options.script_path);
    return pc::parse_script(in);
}

// The header that tells a recording's starting words and files.
pc::RecordingStart read_start(const SimulationOptions& options) {
    if (options.script_path.empty())
        return pc::read_recording_start(options.script);
    // Opened a second time, because read_script has parsed the script from a stream of its own.
    // That call comes first and throws if the file cannot be read.
    std::ifstream in(options.script_path, std::ios::binary);
    return pc::read_recording_start(pc::read_leading_comments(in, pc::RECORDING_HEADER_MAX_BYTES));
}

} // namespace

int run_simulation(const SimulationOptions& options) {
    pc::Script script;
    std::unique_ptr<std::ofstream> trace;
    std::unique_ptr<std::ofstream> speaker;
    std::unique_ptr<std::ofstream> games;
    std::optional<pc::ScratchFolder> scratch;
    std::vector<std::string> words = options.words;
    pc::InputRecorder recorder;
    std::string record_path;
    try {
        script = read_script(options);
        trace = open_output(options.trace_path);
        speaker = open_output(options.speaker_path);
        games = open_output(options.games_path);
        const pc::RecordingStart start = read_start(options);
        // The recorder opens its file only after the scratch folder is set up, so the path is
        // fixed while the caller's folder is still the current one.
        record_path = pc::absolute_path(options.record_path);
        if (start.self_contained()) {
            scratch.emplace(start, "", std::vector<std::string>{"kelvox.ega", "kelvox.cga"});
            // Words on the command line win over the recorded ones, which are used only when none
            // were given.
            if (words.empty())
                words = start.words;
        }
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kelvox-sim: %s\n", error.what());
        return pc::EXIT_SCRIPT_FAILED;
    }

    power_on();
    // The recording starts from the input state of power-on, before the script's first command.
    if (!record_path.empty() && !recorder.open(record_path, recording_header(words))) {
        // Names the path as the user typed it, not the absolute one.
        std::fprintf(stderr, "kelvox-sim: cannot write %s\n", options.record_path.c_str());
        return pc::EXIT_SCRIPT_FAILED;
    }
    std::optional<GameResults> results;
    if (games)
        results.emplace(*games);
    sim::SimBackend backend(std::move(script), options.max_seconds, speaker.get());
    pc::install_backend(&backend);
    // Without a games file the watcher gets a null pointer in place of the results.
    watch_games(backend, trace.get(), options.after_tick, results ? &*results : nullptr);
    if (!record_path.empty()) {
        recorder.pin_to_looks();
        pc::watch_input(&recorder);
    }
    int status = 0;
    try {
        backend.start();
        status = kelvox_main(words);
    } catch (const pc::ProgramExit& exit) {
        // ProgramExit is an ordinary way for the program to end, and its status counts like a
        // returned one. Other exceptions are not caught here.
        status = exit.status;
    }
    // Done before the detaching below, for a game whose name entry was cut short by the exit.
    if (results)
        results->program_ended();
    pc::watch_input(nullptr);
    stop_watching_games();
    pc::install_backend(nullptr);
    std::fflush(stdout);
    return status;
}

} // namespace simulator
