// kelvox-hall: the Hall of Fame, a shared Top Forty whose every game was replayed by the server.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "hall/command_line.h"
#include "hall/server.h"
#include "hall/submit.h"

namespace {

namespace fs = std::filesystem;

// The executable's own path, so that kelvox-sim is found beside it wherever it was started from.
std::string own_path(const char* argv0) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : self.string();
}

// The shape files beside the simulator (a build tree), else in the installed data folder.
std::string shapes_for(const std::string& sim_dir) {
    const fs::path installed = fs::path(sim_dir) / ".." / "share" / "kelvox";
    return fs::exists(fs::path(sim_dir) / "kelvox.ega") || !fs::exists(installed / "kelvox.ega")
               ? sim_dir
               : installed.lexically_normal().string();
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<hall::CommandLine> line =
        hall::read_command_line({argv + 1, argv + argc}, own_path(argv[0]), error);
    if (!line) {
        std::fprintf(stderr, "kelvox-hall: %s\n%s", error.c_str(), hall::USAGE);
        return hall::EXIT_USAGE;
    }
    switch (line->action) {
    case hall::CommandLine::Action::HELP:
        std::fputs(hall::USAGE, stdout);
        return 0;
    case hall::CommandLine::Action::VERSION:
        std::printf("kelvox-hall %s\n", KELVOX_VERSION);
        return 0;
    case hall::CommandLine::Action::SUBMIT:
        return hall::submit(line->submit);
    case hall::CommandLine::Action::SERVE:
        break;
    }
    hall::ServeOptions options = line->serve;
    if (access(options.sim_path.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "kelvox-hall: no kelvox-sim at %s (--sim PATH)\n",
                     options.sim_path.c_str());
        return 1;
    }
    options.shapes_dir = shapes_for(options.shapes_dir);
    if (options.database.starts_with("sqlite:")) {
        std::error_code made;
        fs::create_directories(fs::path(options.database.substr(7)).parent_path(), made);
    }
    return hall::serve(options);
}
