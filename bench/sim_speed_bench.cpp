// How many times faster than real time the simulator runs ten virtual minutes of the program
// waiting, at its title and at its menu, with no input.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "sim/simulation.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TEN_MINUTES = "wait 600000\nclose\n";
constexpr const char* TO_THE_MENU = "wait 20000\nkey Enter\nuntil-text \"Exit The Program\"\n";

struct Scenario {
    const char* label;
    std::string script;
    std::vector<std::string> words;
};

// The shape files lie beside the executables.
void copy_shape_files(const fs::path& to) {
    fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* name : {"kelvox.ega", "kelvox.cga"}) {
        if (fs::exists(bin / name))
            fs::copy_file(bin / name, to / name, fs::copy_options::overwrite_existing);
    }
}

void run(const Scenario& scenario) {
    std::string pattern = (fs::temp_directory_path() / "kelvox-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::printf("%s: cannot create a temporary directory\n", scenario.label);
        return;
    }
    fs::path dir = pattern;
    fs::path previous = fs::current_path();
    copy_shape_files(dir);
    fs::current_path(dir);

    sim::SimulationOptions options;
    options.script = scenario.script;
    options.words = scenario.words;
    auto start = std::chrono::steady_clock::now();
    int status = sim::run_simulation(options);
    double host_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double virtual_seconds = double(pc::now_ns()) / 1e9;

    fs::current_path(previous);
    fs::remove_all(dir);
    std::printf("%-16s %7.1f virtual s in %8.4f host s: %9.0f times real time (status %d)\n",
                scenario.label, virtual_seconds, host_seconds,
                host_seconds > 0 ? virtual_seconds / host_seconds : 0.0, status);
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
}
