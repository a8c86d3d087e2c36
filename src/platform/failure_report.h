// One line on standard error for a failure the player should know of, for the player who
// started us from a terminal: "kelvox: cannot save kelvox.t40: No space left on device".
#pragma once

#include <string>

namespace pc {

// Writes "kelvox: ", the line and a line end.
void report_failure(const std::string& line);
// The same, for a failure that lasts the whole run and that a player who started us from no
// terminal must see too: it becomes the window's notice (its title), until the next one.
void report_failure_in_window(const std::string& line);
// The last line given to report_failure_in_window; empty when there was none. Any thread.
std::string window_notice();

} // namespace pc
