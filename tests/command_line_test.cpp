// The command line's tables against what answers from them and what documents them: the usage
// and --help, the manual page's words and options, and the README.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/sdl/session_options.h"
#include "program/command_line.h"

namespace {

// A file that cannot be opened is reported with its relative name, but the check is not fatal: the
// caller then gets an empty string and its own comparisons fail as well.
std::string file_text(const char* relative) {
    std::ifstream in(std::string(KELVOX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name the tables hold, words first, in their order.
std::vector<std::string> table_words() {
    std::vector<std::string> names;
    for (const CommandWord& word : COMMAND_WORDS)
        names.emplace_back(word.name);
    return names;
}

// The program's own answered options come before the backend's session options. The manual page is
// compared with this list as a vector, so swapping the two loops would fail that test even with
// every name present.
std::vector<std::string> table_options() {
    std::vector<std::string> names;
    for (const AnsweredOption& option : answered_options())
        names.emplace_back(option.name);
    for (const pc::HostOption& option : sdl::SHOWN_SESSION_OPTIONS)
        names.emplace_back(option.name);
    return names;
}

// The tags of the tagged paragraphs (.TP) in the manual page's section, as the reader sees them.
std::vector<std::string> manual_tags(const std::string& page, const std::string& section) {
    std::istringstream lines(page);
    std::vector<std::string> tags;
    std::string line;
    bool inside = false;
    bool tag_next = false;
    while (std::getline(lines, line)) {
        if (line.starts_with(".SH ")) {
            // Every section heading sets this again, so the next .SH ends the wanted section. The
            // whole line has to match: a heading in quotes or with a trailing blank would yield no
            // tags.
            inside = line == ".SH " + section;
        } else if (inside && line == ".TP") {
            // In the man macros the tag of a .TP paragraph stands on the line after it, so only a
            // flag is set here and the next line is read as the tag.
            tag_next = true;
        } else if (tag_next) {
            tag_next = false;
            std::istringstream words(line);
            std::string macro;
            std::string tag;
            // The first word is taken as the font macro and dropped, and anything after the
            // second, such as an option's argument, is left unread. A tag line without a macro
            // would lose its name here.
            words >> macro >> tag;
            // Each pass removes one backslash, so the loop ends: \-\-help becomes -\-help and then
            // --help, the spelling the tables use.
            for (std::size_t at; (at = tag.find("\\-")) != std::string::npos;)
                tag.erase(at, 1);
            tags.push_back(tag);
        }
    }
    return tags;
}

TEST(CommandLineTables, TheManualPageListsTheWordsAndOptionsInTheirOrder) {
    const std::string page = file_text("data/kelvox.6");
    // Comparing vectors catches a missing, an extra, a repeated and a misplaced entry alike.
    EXPECT_EQ(manual_tags(page, "COMMAND WORDS"), table_words());
    EXPECT_EQ(manual_tags(page, "OPTIONS"), table_options());
}

TEST(CommandLineTables, TheReadmeNamesEveryWordAndOptionInCode) {
    const std::string readme = file_text("README.md");
    std::set<std::string> in_code;
    // Backticks are taken in pairs. A fence of three works too: its first two enclose nothing, and
    // the third opens a span that runs to the closing fence, whose other two again enclose
    // nothing.
    for (std::size_t open = readme.find('`'); open != std::string::npos;) {
        const std::size_t close = readme.find('`', open + 1);
        if (close == std::string::npos)
            break;
        // Splitting at white space lets a span such as --record FILE count for the option alone. A
        // name with punctuation attached inside the span would not match.
        std::istringstream words(readme.substr(open + 1, close - open - 1));
        for (std::string word; words >> word;)
            in_code.insert(word);
        open = readme.find('`', close + 1);
    }
    for (const std::vector<std::string>& names : {table_words(), table_options()}) {
        for (const std::string& name : names)
            EXPECT_TRUE(in_code.contains(name)) << name;
    }
}

TEST(CommandLineTables, UsageGroupsTheWordsOfOneFlagAndTheBackendsOptions) {
    struct Case {
        std::vector<std::string> words;
        bool with_backend_options;
        std::string error;
    };
    // Both cases end with this line, since --help and --version do not depend on the backend's
    // options.
    const std::string answered = "       kelvox --help | --version\n";
    const Case cases[] = {
        {{"CGA", "-q"},
         true,
         "kelvox: unknown option -q\n"
         "usage: kelvox [--record FILE | --replay FILE] [--config FILE] [EGA | CGA] [QUIET]\n" +
             answered},
        {{"--record", "x"},
         false,
         "kelvox: unknown option --record\nusage: kelvox [EGA | CGA] [QUIET]\n" + answered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        // Left empty, the span stands for a backend without options: --record is then unknown and
        // its group disappears from the usage line.
        std::span<const pc::HostOption> backend;
        if (c.with_backend_options)
            backend = sdl::SHOWN_SESSION_OPTIONS;
        testing::internal::CaptureStderr();
        const std::optional<int> status = kelvox_command_line(c.words, backend);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
        EXPECT_EQ(status, pc::EXIT_USAGE);
    }
    // Accepted words give no exit status at all, unlike the usage error above.
    EXPECT_EQ(kelvox_command_line({"EGA", "QUIET"}, sdl::SHOWN_SESSION_OPTIONS), std::nullopt);
}

TEST(CommandLineTables, HelpPutsEachEntryBesideOrUnderItsName) {
    testing::internal::CaptureStdout();
    // QUIET before --help does not keep the help from being shown, and --version after it must not
    // be answered as well.
    const std::optional<int> status =
        kelvox_command_line({"QUIET", "--help", "--version"}, sdl::SHOWN_SESSION_OPTIONS);
    const std::string help = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, pc::EXIT_DONE);
    // The explanations start at column 14. "  --version" takes 11 characters and shares its line,
    // while "  --replay FILE" takes 15 and pushes its text to the next one. The line breaks in the
    // entries pin whole lines, and a following heading pins the end of a group.
    for (const char* entry : {
             "\n  EGA         play on the EGA's 16 colours (the default when both are there)\n",
             "\n  QUIET       play without sound\n\nOptions:\n",
             "\n  --version   show the version and end\n",
             "\n  --replay FILE\n"
             "              show the recording FILE in the window (Esc ends it); kelvox-sim\n"
             "              --script FILE -- WORDS replays it without a window\n"
             "  --config FILE\n"
             "              keep the window's settings in FILE instead of kelvox.cfg\n\nKeys:\n",
             "1 without a display or adapter, 2 for a\nusage error, 3 without a shape file.\n",
         }) {
        EXPECT_NE(help.find(entry), std::string::npos) << entry;
    }
    EXPECT_EQ(help.find("kelvox 1."), std::string::npos) << "the first option answers alone";
}

} // namespace
