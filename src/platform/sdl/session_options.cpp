#include "platform/sdl/session_options.h"

namespace sdl {
namespace {

const std::string RECORD = "--record";
const std::string REPLAY = "--replay";

// A word as the command line would take it back: quoted when it holds a blank or a quote.
std::string shown_word(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\"'\\#") == std::string::npos) {
        return word;
    }
    std::string quoted = "\"";
    for (const char ch : word) {
        if (ch == '"' || ch == '\\') {
            quoted += '\\';
        }
        quoted += ch;
    }
    return quoted + "\"";
}

std::string shown_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += " " + shown_word(word);
    }
    return text;
}

} // namespace

std::optional<std::string> read_session_options(const std::vector<std::string>& args,
                                                SessionOptions& options) {
    std::size_t i = 0;
    while (i < args.size() && (args[i] == RECORD || args[i] == REPLAY)) {
        if (i + 1 == args.size()) {
            return args[i] + " needs a file";
        }
        std::string& path = args[i] == RECORD ? options.record_path : options.replay_path;
        if (!path.empty()) {
            return args[i] + " given twice";
        }
        path = args[i + 1];
        i += 2;
    }
    if (!options.record_path.empty() && !options.replay_path.empty()) {
        return "--record and --replay do not go together";
    }
    options.words.assign(args.begin() + std::ptrdiff_t(i), args.end());
    return std::nullopt;
}

std::vector<std::string> recording_header(const std::string& version,
                                          const SessionOptions& options) {
    const std::string words = shown_words(options.words);
    return {"kelvox " + version + ": a recording of every input the emulated PC received",
            "recorded as: kelvox --record FILE" + words,
            "replay with: kelvox --replay FILE" + words + "   or   kelvox-sim --script FILE --" +
                words};
}

} // namespace sdl
