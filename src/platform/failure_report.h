// One line on standard error for a failure the player should know of, for the player who
// started us from a terminal: "kelvox: cannot save kelvox.t40: No space left on device".
#pragma once

#include <string>

namespace pc {

// Writes "kelvox: ", the line and a line end.
void report_failure(const std::string& line);

} // namespace pc
