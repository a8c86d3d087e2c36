// kelvox's own options, before the program's words: a session recorded, or a recording replayed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sdl {

struct SessionOptions {
    std::string record_path;          // --record FILE: every input event written to FILE
    std::string replay_path;          // --replay FILE: input from FILE instead of the player
    std::vector<std::string> words{}; // the program's command-line words
};

// Reads `[--record FILE | --replay FILE] [WORD ...]`; the error's text when the options are
// faulty (no file, or both options).
std::optional<std::string> read_session_options(const std::vector<std::string>& args,
                                                SessionOptions& options);

// The header of a recording: the program and its version, the words, how to replay it.
std::vector<std::string> recording_header(const std::string& version,
                                          const SessionOptions& options);

} // namespace sdl
