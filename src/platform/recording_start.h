// What a recording's header holds besides comments: the program's version, its command words and
// the game's files as they were at the start, so that a replay needs nothing else. The lines are
// comments to the script parser, so a recording without them (version 1.0) replays as before.
//
//   # kelvox VERSION: a recording of every input the emulated PC received
//   # word WORD              one a word, in order
//   # file NAME HEX          the starting bytes of kelvox.t40 or kelvox.joy, or `none` when absent
#pragma once

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The files a self-contained recording starts with, in this order.
inline constexpr const char* RECORDING_START_FILES[] = {"kelvox.t40", "kelvox.joy"};

struct StartFile {
    std::string name;                 // one of RECORDING_START_FILES
    std::optional<std::string> bytes; // nullopt: the file did not exist
};

struct RecordingStart {
    std::string version;            // from the first header line; empty when it names none
    std::vector<std::string> words; // the program's command words
    std::vector<StartFile> files;   // empty for a recording that is not self-contained
    bool self_contained() const { return !files.empty(); }
};

// A header line that breaks the rules above; what() names the line (1-based).
class RecordingStartError : public std::runtime_error {
  public:
    RecordingStartError(int line, const std::string& message);
    int line;
};

// The header's text lines (without "# "): the version line, then words and files.
std::vector<std::string> recording_start_lines(const std::string& version,
                                               const std::vector<std::string>& words,
                                               const std::vector<StartFile>& files);
// The words' and files' lines alone.
std::vector<std::string> recording_start_body(const std::vector<std::string>& words,
                                              const std::vector<StartFile>& files);
// RECORDING_START_FILES as the current folder holds them now.
std::vector<StartFile> start_files_here();

// Reads the header of a recording's text: the leading comment and blank lines. Throws
// RecordingStartError for a `word` line holding a control character, a `file` line it cannot take,
// or for a file named twice, named outside RECORDING_START_FILES, or some but not all of them.
RecordingStart read_recording_start(std::string_view text);
// Takes a recording's next line off text, without its "\n" or "\r\n"; text is not empty.
std::string_view take_recording_line(std::string_view& text);
// Far more than any recording's header holds (its starting files in hex are some 3 KB).
constexpr std::size_t RECORDING_HEADER_MAX_BYTES = 64 * 1024;
// The leading comment and blank lines of a stream, the header that read_recording_start takes,
// read no further than max_bytes (a longer header is cut there).
std::string read_leading_comments(std::istream& in, std::size_t max_bytes);

// The file's bytes now, or nullopt when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

} // namespace pc
