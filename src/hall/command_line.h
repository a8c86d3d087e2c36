// kelvox-hall's command line: `serve` and `submit` with their options, --help and --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hall/server.h"

namespace hall {

inline constexpr int EXIT_USAGE = 2;

struct SubmitOptions {
    std::string file;
    std::string name;
    std::string to; // the Hall's address, http://HOST:PORT
    int wait_s = 300;
};

struct CommandLine {
    enum class Action { SERVE, SUBMIT, HELP, VERSION } action = Action::HELP;
    ServeOptions serve;
    SubmitOptions submit;
};

// The command line's meaning, or the error's one line. Defaults: the database in
// $XDG_DATA_HOME/kelvox (else ~/.local/share/kelvox), kelvox-sim beside program.
std::optional<CommandLine> read_command_line(const std::vector<std::string>& args,
                                             const std::string& program, std::string& error);

extern const char* const USAGE;

} // namespace hall
