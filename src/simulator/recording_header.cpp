/*
 * Builds a recording's header from the platform's starting lines and adds, as the second and third
 * lines, how it was made and how to replay it.
 */
#include "simulator/recording_header.h"

#include "platform/recording_start.h"

namespace simulator {

std::vector<std::string> recording_header(const std::vector<std::string>& words) {
    std::vector<std::string> lines =
        pc::recording_start_lines(KELVOX_VERSION, words, pc::start_files_here());
    std::string shown;
    // Each word brings its own leading space: EGA and QUIET give "FILE EGA QUIET", and no words
    // leave "FILE" bare.
    for (const std::string& word : words)
        shown += " " + word;
    lines.insert(lines.begin() + 1, {"recorded as: kelvox-sim --record FILE" + shown,
                                     "replay with: kelvox --replay FILE   or   "
                                     "kelvox-sim --script FILE (in any folder: it starts with "
                                     "its own files)"});
    return lines;
}

} // namespace simulator
