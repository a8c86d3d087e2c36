/*
 * Turns the argument list into a CommandLine, or into one line of error text and an empty result.
 * The first argument picks the action, and the rest are read as pairs of option and value, each
 * accepted only under the action it belongs to. Defaults that depend on the environment or on the
 * program's path are filled in before the options, so an option overrides them. What derives from
 * an option is worked out after the last pair.
 */
#include "hall/command_line.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace hall {

// The header's extern declaration gives this const pointer external linkage; without it the name
// would be local to this source.
const char* const USAGE =
    "usage: kelvox-hall serve [--listen ADDR:PORT] [--database URL] [--workers N]\n"
    "                         [--per-minute N] [--lease-seconds N] [--sim PATH] [--site DIR]\n"
    "       kelvox-hall submit FILE [--name NAME] --to URL\n"
    "       kelvox-hall --help | --version\n"
    "\n"
    "serve: the Hall of Fame on ADDR:PORT (default 127.0.0.1:8090). Every recording sent is\n"
    "  replayed by kelvox-sim; only the games replayed enter the table. URL is sqlite:PATH\n"
    "  (default sqlite:$XDG_DATA_HOME/kelvox/hall.sqlite3) or a PostgreSQL connection string\n"
    "  (postgresql://...), which several servers may share. --workers: replays at once\n"
    "  (default 2); --per-minute: submissions a minute from one address (default 30);\n"
    "  --site DIR: the game's page served at /play/.\n"
    "submit: sends FILE to the Hall at URL and waits for its verdict (status 0: verified,\n"
    "  1: refused or failed).\n";

namespace {

namespace fs = std::filesystem;

// The whole text must be a number: "8x" fails because parsing stops before the x, and an empty
// text fails too. A number outside least to most is still written to value, so callers must go by
// the result.
bool number_in(const std::string& text, int least, int most, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= least &&
           value <= most;
}

// An empty variable counts as unset. The ".local/share" part joins only the HOME branch, since /
// binds tighter than ?:, and with neither variable set the path starts at the current directory.
std::string default_database() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const fs::path base =
        data && *data ? fs::path(data) : fs::path(home && *home ? home : ".") / ".local/share";
    return "sqlite:" + (base / "kelvox" / "hall.sqlite3").string();
}

// Splitting at the last colon lets the host hold colons itself, as in [::1]:8090. The host must
// not be empty but is otherwise unchecked, and port 0 passes.
bool valid_listen(const std::string& listen) {
    const std::size_t colon = listen.rfind(':');
    int port = 0;
    return colon != std::string::npos && colon > 0 &&
           number_in(listen.substr(colon + 1), 0, 65535, port);
}

} // namespace

std::optional<CommandLine> read_command_line(const std::vector<std::string>& args,
                                             const std::string& program, std::string& error) {
    CommandLine line;
    if (args.empty()) {
        error = "a command is needed: serve or submit";
        return std::nullopt;
    }
    // The action starts as HELP, so the untouched line is already the answer.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return line;
    if (args.size() == 1 && args[0] == "--version") {
        line.action = CommandLine::Action::VERSION;
        return line;
    }
    // A program path of bin/kelvox-hall gives bin/kelvox-sim; a bare program name gives a bare
    // kelvox-sim.
    const fs::path beside = fs::path(program).parent_path();
    line.serve.sim_path = (beside / "kelvox-sim").string();
    line.serve.database = default_database();
    std::size_t i = 1;
    if (args[0] == "serve") {
        line.action = CommandLine::Action::SERVE;
    } else if (args[0] == "submit" && args.size() > 1 && !args[1].starts_with("--")) {
        line.action = CommandLine::Action::SUBMIT;
        line.submit.file = args[1];
        i = 2;
    } else {
        error = args[0] == "submit" ? "submit needs a FILE" : "unknown command " + args[0];
        return std::nullopt;
    }
    for (; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        // Taken as it stands, even if it begins with two dashes: in "--name --to" the name becomes
        // "--to". An option given twice keeps its last value.
        const std::string& value = args[i + 1];
        const bool serving = line.action == CommandLine::Action::SERVE;
        bool good = true;
        if (serving && option == "--listen") {
            line.serve.listen = value;
            // The value is stored before the check, but a failed check returns no CommandLine, so
            // a bad one doesn't reach the caller.
            good = valid_listen(value);
        } else if (serving && option == "--database") {
            line.serve.database = value;
        } else if (serving && option == "--workers") {
            good = number_in(value, 1, 256, line.serve.workers);
        } else if (serving && option == "--per-minute") {
            good = number_in(value, 1, 1000000, line.serve.per_minute);
        } else if (serving && option == "--lease-seconds") {
            good = number_in(value, 5, 86400, line.serve.lease_s);
        } else if (serving && option == "--sim") {
            line.serve.sim_path = value;
        } else if (serving && option == "--site") {
            line.serve.site_dir = value;
        } else if (!serving && option == "--name") {
            line.submit.name = value;
        } else if (!serving && option == "--to") {
            line.submit.to = value;
        } else {
            error = "unknown option " + option;
            return std::nullopt;
        }
        if (!good) {
            error = "not a good value for " + option + ": " + value;
            return std::nullopt;
        }
    }
    if (line.action == CommandLine::Action::SUBMIT && line.submit.to.empty()) {
        error = "submit needs --to URL";
        return std::nullopt;
    }
    // Must follow the loop, because --sim may have changed sim_path.
    line.serve.shapes_dir = fs::path(line.serve.sim_path).parent_path().string();
    return line;
}

} // namespace hall
