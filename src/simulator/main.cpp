// kelvox-sim: the game on virtual time with scripted input, for tests and captures.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "simulator/simulation.h"

namespace {

constexpr const char* USAGE = "usage: kelvox-sim [--script FILE] [--trace FILE] [--speaker FILE] "
                              "[--record FILE] [--games FILE] [--max-seconds N] [--] [WORD ...]\n";
// What --help adds to the usage line; kelvox-sim.6 says the same at length.
constexpr const char* HELP =
    "Runs the game headless on virtual time in the current folder, as a script says.\n"
    "  --script FILE       the input, one command a line (none: no input until time runs out)\n"
    "  --trace FILE        writes a JSON line per game started and per tick\n"
    "  --speaker FILE      writes a line per change of the PC speaker\n"
    "  --record FILE       writes a recording of the input, as kelvox --record does\n"
    "  --games FILE        writes one JSON line per game ended\n"
    "  --max-seconds N     ends with status 124 after N virtual seconds (default 36000)\n"
    "  --help, --version   shows this or the version, and ends\n"
    "WORD: the game's command words (EGA, CGA, QUIET).\n"
    "Status: the program's own; 124 out of time; 125 a faulty script or option.\n";

// Returns the exit status, so that main can report and leave in one statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "kelvox-sim: %s\n%s", message.c_str(), USAGE);
    return pc::EXIT_SCRIPT_FAILED;
}

} // namespace

int main(int argc, char** argv) {
    simulator::SimulationOptions options;
    // Declared outside the loop because it outlives it: after the options, i is the index of the
    // first command word.
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The marker itself is skipped, and what follows is taken as words even if it begins with
        // two hyphens.
        if (arg == "--") {
            ++i;
            break;
        }
        // The first argument without two leading hyphens ends the options. In "EGA --trace out"
        // all three arguments therefore become words.
        if (arg.substr(0, 2) != "--")
            break;
        // Help and version are handled before the check for a value, as they take none.
        if (arg == "--help") {
            std::printf("%s%s", USAGE, HELP);
            return pc::EXIT_DONE;
        }
        if (arg == "--version") {
            std::printf("kelvox-sim %s\n", KELVOX_VERSION);
            return pc::EXIT_DONE;
        }
        // From here on every option needs a value, so an unknown option in last place is also
        // reported as lacking one. The next argument is taken whatever it looks like: "--script
        // --trace" names a script file called --trace.
        if (i + 1 >= argc)
            return usage_error(std::string(arg) + " needs a value");
        std::string value = argv[++i];
        if (arg == "--script") {
            options.script_path = value;
        } else if (arg == "--trace") {
            options.trace_path = value;
        } else if (arg == "--speaker") {
            options.speaker_path = value;
        } else if (arg == "--record") {
            options.record_path = value;
        } else if (arg == "--games") {
            options.games_path = value;
        } else if (arg == "--max-seconds") {
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.max_seconds);
            // from_chars stops at the first character that does not fit without calling it an
            // error. For "12s" it reads 12 and leaves end at the s, so end must be compared with
            // the end of the text. Empty and out-of-range values are caught by error.
            if (error != std::errc() || end != value.data() + value.size())
                return usage_error("not a number of seconds: " + value);
        } else {
            return usage_error("unknown option " + std::string(arg));
        }
    }
    // With no words left i equals argc, and the list is empty.
    options.words.assign(argv + i, argv + argc);
    return simulator::run_simulation(options);
}
