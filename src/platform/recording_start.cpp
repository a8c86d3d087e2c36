/*
 * Writes and reads the comment lines at the head of a recording: the version, the command words
 * and the starting files in hex. recording_start_lines puts the title before the lines of
 * recording_start_body, and read_recording_start takes them apart again by the same prefixes. The
 * reader goes row by row through take_recording_line and stops at the first command. A file that
 * was absent travels as none, which keeps it apart from an empty one.
 */
#include "platform/recording_start.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/script.h"

namespace pc {
namespace {

constexpr std::string_view VERSION_PREFIX = "kelvox ";
constexpr std::string_view VERSION_SUFFIX = ": a recording";
constexpr std::string_view WORD_PREFIX = "word ";
constexpr std::string_view FILE_PREFIX = "file ";
constexpr std::string_view ABSENT = "none";
constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Two lowercase digits a byte, high half first: byte 0xA7 gives a7. The loop variable is unsigned
// so that a byte from 0x80 up does not become a negative index.
std::string hex(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        text += HEX_DIGITS[byte >> 4];
        text += HEX_DIGITS[byte & 0x0F];
    }
    return text;
}

// Returns -1 for anything but 0-9 and a-f, capital letters included. The end less one keeps the
// array's closing NUL out of the search.
int hex_value(char digit) {
    const char* found = std::find(std::begin(HEX_DIGITS), std::end(HEX_DIGITS) - 1, digit);
    return found == std::end(HEX_DIGITS) - 1 ? -1 : int(found - HEX_DIGITS);
}

// Takes back what hex() wrote: a7 gives 10 * 16 + 7 = 167. An odd length or a foreign digit gives
// nullopt, while empty text gives an empty string.
std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_value(text[i]);
        const int low = hex_value(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += char(high * 16 + low);
    }
    return bytes;
}

bool known_file(std::string_view name) {
    return std::find(std::begin(RECORDING_START_FILES), std::end(RECORDING_START_FILES), name) !=
           std::end(RECORDING_START_FILES);
}

StartFile read_file_line(int line, std::string_view rest) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos)
        throw RecordingStartError(line, "file needs a name and its bytes in hex or none");
    StartFile file{std::string(rest.substr(0, blank)), std::nullopt};
    if (!known_file(file.name))
        throw RecordingStartError(line, "a recording starts only with kelvox.t40 and kelvox.joy");
    const std::string_view data = rest.substr(blank + 1);
    // An empty file is written as its name, a blank and nothing more, so data is empty here and
    // unhex() gives an empty string; only the word none leaves bytes unset.
    if (data != ABSENT) {
        file.bytes = unhex(data);
        if (!file.bytes)
            throw RecordingStartError(line, "file " + file.name + ": not hex digits");
    }
    return file;
}

} // namespace

RecordingStartError::RecordingStartError(int line_number, const std::string& message)
    : std::runtime_error("line " + std::to_string(line_number) + ": " + message),
      line(line_number) {}

std::vector<std::string> recording_start_lines(const std::string& version,
                                               const std::vector<std::string>& words,
                                               const std::vector<StartFile>& files) {
    std::string title(VERSION_PREFIX);
    title += version;
    title += ": ";
    title += RECORDING_TITLE;
    std::vector<std::string> lines{title};
    const std::vector<std::string> body = recording_start_body(words, files);
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
}

std::vector<StartFile> start_files_here() {
    std::vector<StartFile> files;
    for (const char* name : RECORDING_START_FILES)
        files.push_back({name, read_whole_file(name)});
    return files;
}

std::vector<std::string> recording_start_body(const std::vector<std::string>& words,
                                              const std::vector<StartFile>& files) {
    std::vector<std::string> lines;
    for (const std::string& word : words)
        lines.push_back(std::string(WORD_PREFIX) + word);
    for (const StartFile& file : files)
        lines.push_back(std::string(FILE_PREFIX) + file.name + " " +
                        (file.bytes ? hex(*file.bytes) : std::string(ABSENT)));
    return lines;
}

std::string read_leading_comments(std::istream& in, std::size_t max_bytes) {
    std::string text;
    std::string row;
    while (text.size() < max_bytes && std::getline(in, row)) {
        // A blank row belongs to the header, like a comment. The row that ends it has already been
        // taken from the stream and is not in the result.
        const std::size_t first = row.find_first_not_of(" \t\r");
        if (first != std::string::npos && row[first] != '#')
            break;
        text += row.substr(0, max_bytes - text.size());
        text += '\n';
    }
    return text;
}

std::string_view take_recording_line(std::string_view& text) {
    // Without a newline the rest of the text is the row, and the second min keeps the removal
    // inside the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view row = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!row.empty() && row.back() == '\r')
        row.remove_suffix(1);
    return row;
}

RecordingStart read_recording_start(std::string_view text) {
    RecordingStart start;
    int line = 0;
    while (!text.empty()) {
        ++line;
        std::string_view row = take_recording_line(text);
        const std::size_t first = row.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        if (row[first] != '#')
            break; // the header ends at the first command
        row.remove_prefix(first + 1);
        // Just one blank is dropped after the '#', so a word keeps blanks of its own at either
        // end.
        if (row.starts_with(' '))
            row.remove_prefix(1);
        if (row.starts_with(WORD_PREFIX)) {
            const std::string_view word = row.substr(WORD_PREFIX.size());
            // A recorder writes a control character of a word as '?'.
            if (std::any_of(word.begin(), word.end(),
                            [](char ch) { return (unsigned char)ch < ' '; }))
                throw RecordingStartError(line, "a word holds a control character");
            start.words.emplace_back(word);
        } else if (row.starts_with(FILE_PREFIX)) {
            StartFile file = read_file_line(line, row.substr(FILE_PREFIX.size()));
            for (const StartFile& before : start.files)
                if (before.name == file.name)
                    throw RecordingStartError(line, "file " + file.name + " given twice");
            start.files.push_back(std::move(file));
        } else if (start.version.empty() && row.starts_with(VERSION_PREFIX)) {
            // In "kelvox 1.1: a recording of every input" the suffix is found at 10, and the 10 -
            // 7 = 3 characters after the prefix, 1.1, are the version. A row without the suffix is
            // an ordinary comment.
            const std::size_t colon = row.find(VERSION_SUFFIX);
            if (colon != std::string_view::npos)
                start.version = row.substr(VERSION_PREFIX.size(), colon - VERSION_PREFIX.size());
        }
    }
    // Unknown names and doubles are refused above, so an equal count means that both files are
    // there. No file lines at all is also valid.
    if (!start.files.empty() && start.files.size() != std::size(RECORDING_START_FILES))
        throw RecordingStartError(line, "a recording starts with both kelvox.t40 and kelvox.joy");
    return start;
}

std::optional<std::string> read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file comes back as an empty string, not as nullopt.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return bytes.str();
}

} // namespace pc
