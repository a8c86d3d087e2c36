// The header of a recording the simulator makes: what a replay needs besides the events.
#pragma once

#include <string>
#include <vector>

namespace simulator {

// The version, the words and the starting files of the current folder, with how to replay it.
std::vector<std::string> recording_header(const std::vector<std::string>& words);

} // namespace simulator
