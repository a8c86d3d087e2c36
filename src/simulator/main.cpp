// kelvox-sim: the game on virtual time with scripted input, for tests and captures.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "simulator/simulation.h"

namespace {

constexpr const char* USAGE = "usage: kelvox-sim [--script FILE] [--trace FILE] [--speaker FILE] "
                              "[--max-seconds N] [--] [WORD ...]\n";

int usage_error(const std::string& message) {
    std::fprintf(stderr, "kelvox-sim: %s\n%s", message.c_str(), USAGE);
    return pc::EXIT_SCRIPT_FAILED;
}

} // namespace

int main(int argc, char** argv) {
    simulator::SimulationOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.substr(0, 2) != "--")
            break;
        if (i + 1 >= argc)
            return usage_error(std::string(arg) + " needs a value");
        std::string value = argv[++i];
        if (arg == "--script") {
            options.script_path = value;
        } else if (arg == "--trace") {
            options.trace_path = value;
        } else if (arg == "--speaker") {
            options.speaker_path = value;
        } else if (arg == "--max-seconds") {
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.max_seconds);
            if (error != std::errc() || end != value.data() + value.size())
                return usage_error("not a number of seconds: " + value);
        } else {
            return usage_error("unknown option " + std::string(arg));
        }
    }
    options.words.assign(argv + i, argv + argc);
    return simulator::run_simulation(options);
}
