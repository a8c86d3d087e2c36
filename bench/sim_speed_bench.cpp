// How many times faster than real time the simulator runs ten virtual minutes of the program
// waiting at its title and menu, with no input.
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

constexpr int VIRTUAL_SECONDS = 600;

// The shape files lie beside the executables.
void copy_shape_files(const fs::path& to) {
    fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* name : {"kelvox.ega", "kelvox.cga"}) {
        if (fs::exists(bin / name))
            fs::copy_file(bin / name, to / name, fs::copy_options::overwrite_existing);
    }
}

void run(const char* label, const std::vector<std::string>& words) {
    std::string pattern = (fs::temp_directory_path() / "kelvox-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::printf("%s: cannot create a temporary directory\n", label);
        return;
    }
    fs::path dir = pattern;
    fs::path previous = fs::current_path();
    copy_shape_files(dir);
    fs::current_path(dir);

    sim::SimulationOptions options;
    options.script = "wait " + std::to_string(VIRTUAL_SECONDS * 1000) + "\nclose\n";
    options.words = words;
    auto start = std::chrono::steady_clock::now();
    int status = sim::run_simulation(options);
    double host_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double virtual_seconds = double(pc::now_ns()) / 1e9;

    fs::current_path(previous);
    fs::remove_all(dir);
    std::printf("%s: %.1f virtual s in %.4f host s: %.0f times real time (exit status %d)\n", label,
                virtual_seconds, host_seconds,
                host_seconds > 0 ? virtual_seconds / host_seconds : 0.0, status);
    if (virtual_seconds < VIRTUAL_SECONDS)
        std::printf("%s: the program ended before %d virtual s; the figure covers less\n", label,
                    VIRTUAL_SECONDS);
}

} // namespace

int main() {
    run("EGA title and menu", {"EGA"});
    run("CGA title and menu", {"CGA"});
}
