/*
 * Separates kelvox's own options from the program's words, and writes those words back into a
 * recording's header. The SESSION_OPTIONS table drives the reading: each entry's member pointer
 * picks the field that takes the file, so the parser names no option itself. The header quotes
 * words where needed, so that its command lines keep them whole.
 */
#include "platform/sdl/session_options.h"

#include "platform/script.h"

namespace sdl {
namespace {

// A word as the command line would take it back: quoted when it holds a blank or a quote.
std::string shown_word(const std::string& word) {
    // An empty word is quoted as well, or it would vanish from the line.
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

// Appended piece by piece: a temporary string joined to a literal by + makes GCC 12's optimiser
// warn of overlapping copies (-Wrestrict) that cannot happen.
std::string shown_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        // The blank leads each word, so the result can follow FILE directly and is empty without
        // words.
        text += ' ';
        text += shown_word(word);
    }
    return text;
}

const SessionOption* session_option(const std::string& arg) {
    for (const SessionOption& option : SESSION_OPTIONS) {
        if (arg == option.shown.name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

std::optional<std::string> read_session_options(const std::vector<std::string>& args,
                                                SessionOptions& options) {
    std::size_t i = 0;
    // Name and file go in pairs. The first argument that is no option ends them, and i marks where
    // the words start: `--record a play --config b` leaves play, --config and b as words.
    for (; i < args.size(); i += 2) {
        const SessionOption* option = session_option(args[i]);
        if (option == nullptr) {
            break;
        }
        if (i + 1 == args.size()) {
            return args[i] + " needs a file";
        }
        std::string& path = options.*option->path;
        // A filled path is the only mark of an option already given, so the caller must pass
        // options with empty paths.
        if (!path.empty()) {
            return args[i] + " given twice";
        }
        path = args[i + 1];
    }
    std::string given;
    int given_count = 0;
    for (const SessionOption& option : SESSION_OPTIONS) {
        // Options marked apart, such as --config, combine with either of the others.
        if (!option.shown.apart && !(options.*option.path).empty()) {
            given += given_count++ == 0 ? "" : " and ";
            given += option.shown.name;
        }
    }
    if (given_count > 1) {
        return given + " do not go together";
    }
    options.words.assign(args.begin() + std::ptrdiff_t(i), args.end());
    return std::nullopt;
}

std::vector<std::string> recording_header(const std::string& version,
                                          const SessionOptions& options) {
    const std::string words = shown_words(options.words);
    std::string title = "kelvox " + version + ": ";
    title += pc::RECORDING_TITLE;
    return {title, "recorded as: kelvox --record FILE" + words,
            "replay with: kelvox --replay FILE" + words + "   or   kelvox-sim --script FILE --" +
                words};
}

} // namespace sdl
