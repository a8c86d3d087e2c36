// The program's entry and its end, as the run-time library's exit does.
#pragma once

#include <string>
#include <vector>

// Runs the whole program on the installed backend with these command-line words (the program's
// own name not among them); returns the exit status. Defined by the program above the PC.
int kelvox_main(const std::vector<std::string>& words);

namespace pc {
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
