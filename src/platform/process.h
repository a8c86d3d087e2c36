// The program's entry and its end, as the run-time library's exit does.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host_option.h"

// Runs the whole program on the installed backend with these command-line words (the program's
// own name not among them); returns the exit status. Defined by the program above the PC.
int kelvox_main(const std::vector<std::string>& words);

// Answers the host's command-line options before the PC starts (no window opens for them):
// --help and --version, and any other word beginning with '-' as a usage error. The backend's
// own options, read before words and excluding each other, are shown in the usage and the help.
// Returns the exit status to end with, or nothing when the program is to run. Defined by the
// program too.
std::optional<int> kelvox_command_line(const std::vector<std::string>& words,
                                       std::span<const pc::HostOption> backend_options);

// The game's own files (shape files, tables) where this start may read or keep them, as paths,
// existing or not: the host writes none of its own outputs over them. Defined by the program.
std::vector<std::string> kelvox_own_files();

namespace pc {
// The program's exit statuses, but for the closing screen's: the first code of the key that left
// it, or 1 for the button.
constexpr int EXIT_DONE = 0;            // --help or --version answered; the window or a run closed
constexpr int EXIT_NO_DEVICE = 1;       // no display to open a window on, or no adapter asked for
constexpr int EXIT_USAGE = 2;           // a faulty command line or recording; a replay that left it
constexpr int EXIT_NO_SHAPE_FILE = 3;   // the adapter's shape file missing or incomplete
constexpr int EXIT_TIME_LIMIT = 124;    // the simulator's virtual time ran out
constexpr int EXIT_SCRIPT_FAILED = 125; // the simulator's script is faulty or a wait in it failed

// Thrown to end the program from anywhere (exit, a closed window, the simulator's limit);
// the program's entry catches it and returns status.
struct ProgramExit {
    int status;
};
} // namespace pc

namespace dos {
// Ends the program with status: throws pc::ProgramExit, which the program's entry catches.
[[noreturn]] void exit(int status);
} // namespace dos
