#include "simulator/simulation.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "base/globals.h"
#include "platform/power_on.h"
#include "platform/process.h"
#include "simulator/trace.h"

namespace simulator {

void power_on() {
    pc::power_on();
    program_flags = {};
}

namespace {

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

} // namespace

int run_simulation(const SimulationOptions& options) {
    pc::Script script;
    std::unique_ptr<std::ofstream> trace;
    std::unique_ptr<std::ofstream> speaker;
    try {
        script = read_script(options);
        trace = open_output(options.trace_path);
        speaker = open_output(options.speaker_path);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kelvox-sim: %s\n", error.what());
        return pc::EXIT_SCRIPT_FAILED;
    }

    power_on();
    sim::SimBackend backend(std::move(script), options.max_seconds, speaker.get());
    pc::install_backend(&backend);
    watch_games(backend, trace.get(), options.after_tick);
    int status = 0;
    try {
        backend.start();
        status = kelvox_main(options.words);
    } catch (const pc::ProgramExit& exit) {
        status = exit.status;
    }
    stop_watching_games();
    pc::install_backend(nullptr);
    std::fflush(stdout);
    return status;
}

} // namespace simulator
