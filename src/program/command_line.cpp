// The host's options and the game's words: a word beginning with '-' is never one of the game's.
#include "program/command_line.h"

#include <cstdio>
#include <string>

#include "platform/process.h"

namespace {

// The macro must expand to a string literal: it initialises a pointer and is printed with %s.
constexpr const char* VERSION = KELVOX_VERSION;

constexpr const char* ABOUT =
    "A worm crosses a board leaving a deadly trail while objects grow around it.\n";

constexpr const char* KEYS_AND_FILES =
    "Keys:\n"
    "  keypad or main-keyboard digits   steer: 8 up, 2 down, 4 left, 6 right,\n"
    "                                   7 9 1 3 the diagonals\n"
    "  Right Shift                      spend a forcefield; in the menu, choose\n"
    "  Left Shift                       pause (once after each level descended)\n"
    "  Ctrl and Alt together            end the game\n"
    "  Up, Down, Enter                  move the menu's highlight and choose\n"
    "  Alt+Enter or F11                 toggle full screen\n"
    "  F12                              write a screenshot kelvox-NNN.png\n"
    "\n"
    "Files:\n"
    "  kelvox.t40, kelvox.joy and the screenshots are kept in the current folder when\n"
    "  it holds the shape file (kelvox.ega or kelvox.cga); otherwise the shape files\n"
    "  are read from the installed data folder and the other files are kept in\n"
    "  $XDG_DATA_HOME/kelvox (by default ~/.local/share/kelvox).\n";

// The help's first column: two blanks, then the name in this many columns, or on a line of its
// own when it is wider.
constexpr std::size_t NAME_COLUMNS = 12;

// Whole-word comparison, ignoring the case of ASCII letters only.
bool same_word(const std::string& word, std::string_view upper) {
    // Equal lengths are settled first, so the loop can index both strings by the same i.
    if (word.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char ch = word[i];
        // Only the typed word is folded, so the table's name must already be in capitals: "Quiet"
        // matches "QUIET", but nothing would match a name written "Quiet".
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != upper[i])
            return false;
    }
    return true;
}

// An option without an argument gets no trailing blank, which would show before the usage's
// bracket.
std::string with_argument(const pc::HostOption& option) {
    std::string shown(option.name);
    if (!option.argument.empty()) {
        shown += ' ';
        shown += option.argument;
    }
    return shown;
}

// One entry of the help: its name, then its lines beside it, one under the other.
void put_help_entry(std::string_view name, std::string_view help) {
    std::string text = "  ";
    text += name;
    // "EGA" is filled up with 9 blanks, so its help starts after 14 columns, the two leading
    // blanks included. A name of exactly 12 characters already goes on its own line, as no blank
    // would be left to part it from the help.
    if (name.size() < NAME_COLUMNS)
        text.append(NAME_COLUMNS - name.size(), ' ');
    else
        text.append("\n").append(2 + NAME_COLUMNS, ' ');
    for (const char ch : help) {
        text += ch;
        // Every line end is followed by the indent, so a help text should not end in one: the
        // entry would gain a line of blanks.
        if (ch == '\n')
            text.append(2 + NAME_COLUMNS, ' ');
    }
    text += '\n';
    std::fputs(text.c_str(), stdout);
}

// The backend's options in one pair of brackets, then each group of words in its own.
std::string usage(std::span<const pc::HostOption> backend_options) {
    std::string text = "usage: kelvox";
    // Opens the bracket for the first option and becomes the separator after it.
    const char* between = " [";
    for (const pc::HostOption& option : backend_options) {
        if (!option.apart) {
            text += between;
            text += with_argument(option);
            between = " | ";
        }
    }
    // Still '[' here when no option was written, and then there is no bracket to close. Both
    // strings put the telling character at index 1.
    if (between[1] == '|')
        text += ']';
    for (const pc::HostOption& option : backend_options) {
        if (option.apart)
            text += " [" + with_argument(option) + "]";
    }
    // Neighbours with the same flag share a bracket, which gives " [EGA | CGA] [QUIET]". Only the
    // previous word is compared, so words of one flag must stay together in the table.
    const CommandWord* previous = nullptr;
    for (const CommandWord& word : COMMAND_WORDS) {
        if (previous == nullptr)
            text += " [";
        else if (previous->flag == word.flag)
            text += " | ";
        else
            text += "] [";
        text += word.name;
        previous = &word;
    }
    if (previous != nullptr)
        text += ']';
    text += "\n       kelvox";
    between = " ";
    // Asked through the function because the table is defined further down: its entries point to
    // answer_help, which itself calls this function.
    for (const AnsweredOption& option : answered_options()) {
        text += between;
        text += option.name;
        between = " | ";
    }
    return text + "\n";
}

void answer_help(std::span<const pc::HostOption> backend_options) {
    std::fputs(usage(backend_options).c_str(), stdout);
    std::printf("\n%s\nWords (in any case):\n", ABOUT);
    for (const CommandWord& word : COMMAND_WORDS)
        put_help_entry(word.name, word.help);
    std::fputs("\nOptions:\n", stdout);
    for (const AnsweredOption& option : answered_options())
        put_help_entry(option.name, option.help);
    for (const pc::HostOption& option : backend_options)
        put_help_entry(with_argument(option), option.help);
    std::printf("\n%s\n", KEYS_AND_FILES);
    std::printf("Exit status: after the closing screen, its key's first code (0 for an extended\n"
                "key) or 1 for the button; before it, %d without a display or adapter, %d for a\n"
                "usage error, %d without a shape file.\n",
                pc::EXIT_NO_DEVICE, pc::EXIT_USAGE, pc::EXIT_NO_SHAPE_FILE);
}

// Takes the backend's options only to fit the type of AnsweredOption::answer.
void answer_version(std::span<const pc::HostOption>) {
    std::printf("kelvox %s\n", VERSION);
}

constexpr AnsweredOption ANSWERED_OPTIONS[] = {
    {"--help", "show this help and end", answer_help},
    {"--version", "show the version and end", answer_version},
};

} // namespace

// The span views an array of static lifetime, so callers may keep it.
std::span<const AnsweredOption> answered_options() {
    return ANSWERED_OPTIONS;
}

void read_command_words(const std::vector<std::string>& words) {
    // Going backwards lets the first word typed have the last say: for "EGA CGA", CGA is stored
    // first and EGA then overwrites it.
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        for (const CommandWord& known : COMMAND_WORDS) {
            if (same_word(*word, known.name))
                program_flags.*known.flag = known.value;
        }
    }
}

std::optional<int> kelvox_command_line(const std::vector<std::string>& words,
                                       std::span<const pc::HostOption> backend_options) {
    // A full pass of its own, so --help is answered even after an unknown option. Unlike the
    // game's words, options must match in case.
    for (const std::string& word : words) {
        for (const AnsweredOption& option : ANSWERED_OPTIONS) {
            if (word == option.name) {
                option.answer(backend_options);
                return pc::EXIT_DONE;
            }
        }
    }
    for (const std::string& word : words) {
        // Any other word with a dash is an error here, even one named in backend_options. Words
        // without a dash pass, and read_command_words ignores those it does not know.
        if (word.starts_with('-')) {
            std::fprintf(stderr, "kelvox: unknown option %s\n%s", word.c_str(),
                         usage(backend_options).c_str());
            return pc::EXIT_USAGE;
        }
    }
    // No status means that nothing was answered and nothing was wrong, so the program may start.
    return std::nullopt;
}
