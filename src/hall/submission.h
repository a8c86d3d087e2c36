// A recording as the Hall receives it: checked line by line before anything is stored, reduced
// to the lines that decide its games (the header's version, words and starting files, and the
// input events), and named by a digest of those lines alone, so that comments change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hall {

// The largest recording the Hall takes.
inline constexpr std::size_t MAX_RECORDING_BYTES = 4 * 1024 * 1024;

struct Submission {
    std::string version;             // the program's version the header names
    std::string replay_text;         // what the replay runs: header lines and events, no shot lines
    std::string digest;              // SHA-256 of replay_text, in hex
    std::uint64_t last_event_ns = 0; // the latest `at` of the recording
};

struct Refusal {
    int status;         // the HTTP status
    std::string reason; // one line
};

// The submission in body, or why it is refused: 413 for a body over MAX_RECORDING_BYTES, 400 for
// anything a recording does not hold (naming the line), 422 for another version than version.
struct Checked {
    std::optional<Submission> submission;
    Refusal refusal{0, ""};
};
Checked check_recording(std::string_view body, std::string_view version);

// A name sent with a recording (UTF-8), as name entry would store it: at most 20 characters of
// code page 437, trailing blanks dropped; nullopt when it holds anything else.
std::optional<std::string> sent_name(std::string_view utf8);

} // namespace hall
