// The page's recordings: everything played is recorded, in the window's format, to a file in
// memory the page hands out; a recording the page was given replays instead, on its own starting
// files and words.
#pragma once

#include <string>
#include <vector>

#include "platform/input_source.h"

namespace web {

// Where the recording of this run is written, outside the folder the page keeps.
inline constexpr const char* RECORDING_PATH = "/kelvox-recording.txt";

// The replay the page loaded before the program started (web_replay_load), or nullptr.
pc::InputSource* replay_source();
// The program's words: the page's, or for a replay given none, its recording's.
std::vector<std::string> session_words(const std::vector<std::string>& page_words);
// Without a replay, starts recording input to RECORDING_PATH from the program's first look;
// words are the program's. False when the file cannot be written.
bool start_recording(const std::vector<std::string>& words);
// The program has ended: the recording ends here.
void stop_recording();

} // namespace web
