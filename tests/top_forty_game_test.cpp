// The Top Forty after whole games on the simulator: a place and its typed name, or no change.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim_runner.h"

namespace {

constexpr const char* TABLE_FILE = "kelvox.t40";

// Past the title, down to "Play Kelvox", a few ticks of play, then Ctrl and Alt end the game.
const std::string PLAY_AND_QUIT =
    "wait 20000\nkey Space\nuntil-text \"Exit\"\n"
    "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"
    "until-tick 30\ndown Ctrl\ndown Alt\nwait 1000\nup Ctrl\nup Alt\n";

std::string entry_bytes(const std::string& name, int level, unsigned long score) {
    char bytes[64];
    std::snprintf(bytes, sizeof bytes, "%20s%3d%7lu", name.c_str(), level, score);
    return bytes;
}

// Forty entries "Old00".."Old39", each with a score of 5: any game beats them.
std::string low_table() {
    std::string table;
    for (int i = 0; i < 40; ++i)
        table += entry_bytes("Old" + std::string(i < 10 ? "0" : "") + std::to_string(i), 1, 5);
    return table;
}

std::string vacant_table() {
    std::string table;
    for (int i = 0; i < 40; ++i)
        table += "Vacant                0   1000";
    return table;
}

// The last value of a field in the trace's lines ("field":value).
long last_traced(const simtest::SimRun& run, const std::string& field) {
    long value = -1;
    const std::string key = "\"" + field + "\":";
    for (const std::string& line : simtest::split_lines(run.trace_text())) {
        const std::size_t at = line.find(key);
        if (at != std::string::npos)
            value = std::stol(line.substr(at + key.size()));
    }
    return value;
}

simtest::SimRun run_with_table(const std::string& script, const std::string& table) {
    simtest::SimOptions options;
    options.script = script;
    options.trace = true;
    options.files[TABLE_FILE] = table;
    return simtest::run_sim(options);
}

TEST(TopFortyGame, GameThatEarnsAPlaceSavesTheTypedName) {
    const simtest::SimRun run =
        run_with_table(PLAY_AND_QUIT + "until-text \"PLAYER'S NAME\"\nwait 200\n"
                                       "type Ann\nwait 200\nscreen typing.txt\nkey Enter\n"
                                       "until-text \"Exit\"\nclose\n",
                       low_table());
    ASSERT_EQ(run.status, 0) << run.err;
    const long score = last_traced(run, "score");
    const long level = last_traced(run, "level");
    ASSERT_GT(score, 5);

    const std::string file = run.file(TABLE_FILE);
    ASSERT_EQ(file.size(), 1200u);
    EXPECT_EQ(file.substr(0, 30), entry_bytes("Ann" + std::string(17, '\xFF'), int(level),
                                              static_cast<unsigned long>(score)));
    EXPECT_EQ(file.substr(30), low_table().substr(0, 39 * 30)) << "the rest moved down one";
    EXPECT_NE(run.file("typing.txt").find("   1-"), std::string::npos);
}

TEST(TopFortyGame, GameThatEarnsNoPlaceLeavesTheFile) {
    const simtest::SimRun run = run_with_table(
        PLAY_AND_QUIT + "until-text \"Exit\"\nwait 200\nscreen menu.txt\nclose\n", vacant_table());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_GT(last_traced(run, "score"), 0) << "a game was played";
    ASSERT_LT(last_traced(run, "score"), 1000);
    EXPECT_EQ(run.file(TABLE_FILE), vacant_table());
    EXPECT_NE(run.file("menu.txt").find("Functions Menu"), std::string::npos)
        << "straight back to the menu";
}

} // namespace
