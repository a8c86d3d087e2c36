/*
 * Checks a sent recording and turns it into one canonical replay text with a digest.
 * check_recording first tests the whole (size, header, starting files, version), then takes the
 * body line by line through split_words and event_fault, copying accepted lines in a fixed
 * spacing. The first fault ends the work with an HTTP status and a one-line reason. Extra blanks,
 * remarks among the events and screenshots leave no trace in the text, so recordings that differ
 * only in these share a digest. sent_name separately checks a name sent as UTF-8.
 */
#include "hall/submission.h"

#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/codepage437.h"
#include "platform/recording_start.h"

namespace hall {
namespace {

constexpr std::string_view BLANKS = " \t";

// A # ends the line only where a word would begin: at 5 1 # x gives three words, while a#b stays
// one.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    while (true) {
        const std::size_t first = text.find_first_not_of(BLANKS);
        if (first == std::string_view::npos || text[first] == '#')
            return words;
        text.remove_prefix(first);
        const std::size_t end = std::min(text.find_first_of(BLANKS), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
}

// Digits only, up to the word's end: from_chars takes no blank or plus sign and, for an unsigned
// value, no minus, and it reports overflow. So 12x, -1 and 2 to the 64th all give nullopt.
std::optional<std::uint64_t> whole_number(std::string_view word) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

bool is_byte(std::string_view word) {
    const auto value = whole_number(word);
    return value && *value <= 0xFF;
}

bool is_stick_position(std::string_view word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also reads inf and nan, which isfinite turns away; -1 and 1 themselves pass.
    return error == std::errc() && end == word.data() + word.size() && std::isfinite(value) &&
           value >= -1.0 && value <= 1.0;
}

// Why the words are no event line of a recording, or empty when they are one.
std::string event_fault(const std::vector<std::string_view>& words, std::uint64_t& at_ns) {
    // words must not be empty. at_ns is written only for a valid at line, so the caller's value
    // survives the other commands.
    const std::string_view command = words[0];
    const std::size_t args = words.size() - 1;
    if (command == "at") {
        const auto ns = args == 2 ? whole_number(words[1]) : std::nullopt;
        const auto look = args == 2 ? whole_number(words[2]) : std::nullopt;
        if (!ns || !look || *look == 0)
            return "expected: at NS LOOK";
        at_ns = *ns;
        return {};
    }
    if (command == "keycode")
        return args == 2 && is_byte(words[1]) && is_byte(words[2]) ? ""
                                                                   : "expected: keycode ASCII SCAN";
    if (command == "shift-state")
        return args == 1 && is_byte(words[1]) ? "" : "expected: shift-state BITS";
    if (command == "stick")
        return (args == 1 && words[1] == "off") ||
                       (args == 2 && is_stick_position(words[1]) && is_stick_position(words[2]))
                   ? ""
                   : "expected: stick X Y|off";
    if (command == "button")
        return args == 2 && (words[1] == "1" || words[1] == "2") &&
                       (words[2] == "down" || words[2] == "up")
                   ? ""
                   : "expected: button 1|2 down|up";
    if (command == "shot")
        return args == 1 ? "" : "expected: shot FILE";
    if (command == "close")
        return args == 0 ? "" : "expected: close";
    // Cut to 40 bytes, because the word comes from the sender and can be very long.
    return "a recording holds no " + std::string(command.substr(0, 40));
}

std::string sha256_hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    // High half first: a byte 0xA3 adds a3, and the 32 bytes of SHA-256 make 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex += HEX[digest[i] >> 4];
        hex += HEX[digest[i] & 0x0F];
    }
    return hex;
}

Checked refused(int status, std::string reason) {
    return {std::nullopt, {status, std::move(reason)}};
}

// The code points of utf8, or nullopt when it is not UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view utf8) {
    std::u32string text;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = std::uint8_t(utf8[i]);
        const int extra = lead < 0x80         ? 0
                          : lead >> 5 == 0x06 ? 1
                          : lead >> 4 == 0x0E ? 2
                          : lead >> 3 == 0x1E ? 3
                                              : -1;
        // The last continuation byte sits at i + extra, so that index must lie inside the text; a
        // sequence cut off at the end is refused before it is read.
        if (extra < 0 || i + std::size_t(extra) >= utf8.size())
            return std::nullopt;
        // The mask drops the lead's length bits: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = std::uint8_t(utf8[i + std::size_t(k)]);
            if (next >> 6 != 2)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        i += std::size_t(extra) + 1;
        text += code;
    }
    return text;
}

} // namespace

Checked check_recording(std::string_view body, std::string_view version) {
    if (body.size() > MAX_RECORDING_BYTES)
        return refused(413, "a recording is at most 4 MB");
    pc::RecordingStart start;
    try {
        start = pc::read_recording_start(body);
    } catch (const pc::RecordingStartError& error) {
        return refused(400, std::string("not a recording: ") + error.what());
    }
    if (start.version.empty())
        return refused(400, "not a recording: line 1: no \"kelvox VERSION: a recording\" header");
    if (!start.self_contained())
        return refused(400, "not a self-contained recording: its header holds no starting files");
    // 422 rather than 400: the header reads well, but it names another version than the one
    // replayed here.
    if (start.version != version)
        return refused(422, "a recording of kelvox " + start.version.substr(0, 40) +
                                "; this Hall replays kelvox " + std::string(version));
    Submission submission;
    submission.version = start.version;
    // The header is written anew from its parsed parts, each line behind a #, which split_words
    // skips as a comment.
    for (const std::string& line :
         pc::recording_start_lines(start.version, start.words, start.files))
        submission.replay_text += "# " + line + "\n";
    int line = 0;
    bool events = false;
    while (!body.empty()) {
        // Counted before blank and comment lines are skipped, so a reason names the line as the
        // sender sees it.
        ++line;
        const std::string_view row = pc::take_recording_line(body);
        const std::vector<std::string_view> words = split_words(row);
        if (words.empty())
            continue;
        std::uint64_t at_ns = submission.last_event_ns;
        if (const std::string fault = event_fault(words, at_ns); !fault.empty())
            return refused(400, "not a recording: line " + std::to_string(line) + ": " + fault);
        // An at line may go back in time: 500 followed by 300 keeps 500. Other events leave at_ns
        // at the last value.
        submission.last_event_ns = std::max(submission.last_event_ns, at_ns);
        events = true;
        // Screenshots write files and change no game: the replay takes none.
        if (words[0] == "shot")
            continue;
        std::string normal(words[0]);
        // Appended piece by piece: joining a literal to a temporary trips GCC 12's -Wrestrict.
        for (std::size_t i = 1; i < words.size(); ++i) {
            normal += ' ';
            normal += words[i];
        }
        submission.replay_text += normal + "\n";
    }
    if (!events)
        return refused(400, "not a recording: line " + std::to_string(line) + ": no input events");
    submission.digest = sha256_hex(submission.replay_text);
    return {std::move(submission), {0, ""}};
}

std::optional<std::string> sent_name(std::string_view utf8) {
    const std::optional<std::u32string> text = decode_utf8(utf8);
    if (!text)
        return std::nullopt;
    std::string name;
    std::size_t length = 0;
    for (const char32_t code : *text) {
        const int byte = code == U' ' ? ' ' : pc::unicode_to_cp437(code);
        // One character without a usable code page 437 byte refuses the whole name. The length
        // counts code points, not UTF-8 bytes, before trailing spaces are cut: 20 letters and a
        // space are refused.
        if (byte <= 0 || ++length > 20)
            return std::nullopt;
        pc::append_utf8(name, code);
    }
    // When only spaces were sent, find_last_not_of gives npos, npos + 1 wraps to 0 and the name
    // becomes empty rather than nullopt.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

} // namespace hall
