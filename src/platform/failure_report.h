// One line on standard error for a failure the player should know of, for the player who
// started us from a terminal: "kelvox: cannot save kelvox.t40: No space left on device".
#pragma once

#include <string>

namespace pc {

// Writes "kelvox: ", the line and a line end; once failures_to_window was called, the line also
// becomes the window's notice, as report_failure_in_window makes it.
void report_failure(const std::string& line);
// For a window whose standard error goes to no terminal (started from a desktop): from now on
// every failure shows in the window too. Before the program starts.
void failures_to_window();
// The same, for a failure that lasts the whole run and that a player who started us from no
// terminal must see too: it becomes the window's notice (its title), until the next one.
void report_failure_in_window(const std::string& line);
// The last line given to report_failure_in_window; empty when there was none. Any thread.
std::string window_notice();

} // namespace pc
