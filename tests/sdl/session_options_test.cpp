// kelvox's --record, --replay and --config before the program's own words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/session_options.h"

namespace {

// One command line and what must come of it. When error is set the paths and the words are not
// compared, so the rows that expect a refusal leave them empty.
struct OptionsCase {
    std::vector<std::string> args;
    std::string record;
    std::string replay;
    std::string config;
    std::vector<std::string> words;
    std::string error; // empty: accepted
};

TEST(SessionOptions, RecordOrReplayAndConfigThenTheWords) {
    // Reading stops at the first argument that is not one of the three options. In the ninth row
    // QUIET ends it, so the --record and x after it are plain words and do not clash with the
    // --replay before them.
    const OptionsCase cases[] = {
        {{}, "", "", "", {}, ""},
        {{"CGA", "QUIET"}, "", "", "", {"CGA", "QUIET"}, ""},
        {{"--record", "r.txt", "EGA"}, "r.txt", "", "", {"EGA"}, ""},
        {{"--replay", "r.txt"}, "", "r.txt", "", {}, ""},
        {{"--config", "k.cfg", "--record", "r.txt", "CGA"}, "r.txt", "", "k.cfg", {"CGA"}, ""},
        {{"--replay", "r.txt", "--config", "k.cfg"}, "", "r.txt", "k.cfg", {}, ""},
        {{"--config"}, "", "", "", {}, "--config needs a file"},
        {{"--config", "a", "--config", "b"}, "", "", "", {}, "--config given twice"},
        {{"--replay", "r.txt", "QUIET", "--record", "x"},
         "",
         "r.txt",
         "",
         {"QUIET", "--record", "x"},
         ""},
        {{"--record"}, "", "", "", {}, "--record needs a file"},
        {{"--record", "a", "--record", "b"}, "", "", "", {}, "--record given twice"},
        {{"--record", "a", "--replay", "b"},
         "",
         "",
         "",
         {},
         "--record and --replay do not go together"},
        {{"--replay", "b", "--record", "a"},
         "",
         "",
         "",
         {},
         "--record and --replay do not go together"},
    };
    for (const OptionsCase& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        // The trace gives the command line as typed, which tells a failing row from its
        // neighbours.
        SCOPED_TRACE("kelvox " + shown);
        sdl::SessionOptions options;
        const auto error = sdl::read_session_options(c.args, options);
        // value_or makes "no error" an empty string, so one comparison serves accepted and refused
        // rows alike.
        EXPECT_EQ(error.value_or(""), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(options.record_path, c.record);
            EXPECT_EQ(options.replay_path, c.replay);
            EXPECT_EQ(options.config_path, c.config);
            EXPECT_EQ(options.words, c.words);
        }
    }
}

} // namespace
