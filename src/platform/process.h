// Ending the program, as the run-time library's exit does.
#pragma once

namespace dos {
// Ends the program with status: throws pc::ProgramExit, which the program's entry catches.
[[noreturn]] void exit(int status);
} // namespace dos
