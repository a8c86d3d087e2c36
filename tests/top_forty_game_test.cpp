// The Top Forty after whole games on the simulator: a place and its typed name, or no change.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim_runner.h"

namespace {

// Plays whole games on the simulator and checks what they leave in the score file and on the
// screen. Each test puts a table file in the run's folder, joins PLAY_AND_QUIT to an ending of its
// own, and then reads the exit status, the files and the error text. The game's score is not fixed
// here, so a test that depends on it takes it from the trace and first asserts that it lies where
// the case needs it. Expected files are built byte for byte from 30-byte entries.
constexpr const char* TABLE_FILE = "kelvox.t40";

// Past the title, down to "Play Kelvox", a few ticks of play, then Ctrl and Alt end the game.
const std::string PLAY_AND_QUIT =
    "wait 20000\nkey Space\nuntil-text \"Exit\"\n"
    "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"
    "until-tick 30\ndown Ctrl\ndown Alt\nwait 1000\nup Ctrl\nup Alt\n";

// A name of 20 bytes, a level of 3 and a score of 7 make 30 bytes, with no separator or line end.
// Short values get blanks on the left, so "Old00" has 15 in front. The widths are minimums: a
// longer name or a score above 9999999 would lengthen the entry and shift all that follow.
std::string entry_bytes(const std::string& name, int level, unsigned long score) {
    char bytes[64];
    std::snprintf(bytes, sizeof bytes, "%20s%3d%7lu", name.c_str(), level, score);
    return bytes;
}

// Forty entries "Old00".."Old39", each with a score of 5: any game beats them.
std::string low_table() {
    std::string table;
    // Each name carries its number, so a comparison shows which entry moved and which one fell off
    // the end.
    for (int i = 0; i < 40; ++i)
        table += entry_bytes("Old" + std::string(i < 10 ? "0" : "") + std::to_string(i), 1, 5);
    return table;
}

std::string vacant_table() {
    std::string table;
    // The name stands at the left of its 20 bytes here, unlike in entry_bytes: "Vacant" and 14
    // blanks, then "  0" and "   1000", again 30 bytes.
    for (int i = 0; i < 40; ++i)
        table += "Vacant                0   1000";
    return table;
}

// The last value of a field in the trace's lines ("field":value).
long last_traced(const simtest::SimRun& run, const std::string& field) {
    // The -1 stays when no line has the field, which fails the callers' lower bounds on the score.
    long value = -1;
    // The quotes and the colon are part of the key, so "score" cannot match the tail of a longer
    // field name.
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
    // last_traced reads its values from this trace.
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
    // The game has to beat the 5 of the old entries, since an equal score takes no place.
    ASSERT_GT(score, 5);

    const std::string file = run.file(TABLE_FILE);
    ASSERT_EQ(file.size(), 1200u);
    // "Ann" and 17 bytes of 0xFF fill the 20 bytes of the name, so entry_bytes adds no blanks
    // here.
    EXPECT_EQ(file.substr(0, 30), entry_bytes("Ann" + std::string(17, '\xFF'), int(level),
                                              static_cast<unsigned long>(score)));
    // Entries 0 to 38 of the old table, 1170 bytes, now stand at 1 to 39; "Old39" has dropped out.
    EXPECT_EQ(file.substr(30), low_table().substr(0, 39 * 30)) << "the rest moved down one";
    EXPECT_NE(run.file("typing.txt").find("   1-"), std::string::npos);
}

TEST(TopFortyGame, GameThatEarnsNoPlaceLeavesTheFile) {
    const simtest::SimRun run = run_with_table(
        PLAY_AND_QUIT + "until-text \"Exit\"\nwait 200\nscreen menu.txt\nclose\n", vacant_table());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_GT(last_traced(run, "score"), 0) << "a game was played";
    // At 1000 or more the run would no longer be a sure case of a game below the whole table.
    ASSERT_LT(last_traced(run, "score"), 1000);
    EXPECT_EQ(run.file(TABLE_FILE), vacant_table());
    EXPECT_NE(run.file("menu.txt").find("Functions Menu"), std::string::npos)
        << "straight back to the menu";
}

// A short file: ten entries scoring 29 down to 20, and nothing after them.
std::string ten_entry_table() {
    std::string table;
    // The ten entries make 300 bytes, a quarter of a full file.
    for (int i = 0; i < 10; ++i)
        table += entry_bytes("Ten" + std::to_string(i), 1, static_cast<unsigned long>(29 - i));
    return table;
}

TEST(TopFortyGame, AShortFileKeepsItsEntriesInOrderBelowANewBest) {
    const simtest::SimRun run = run_with_table(
        PLAY_AND_QUIT + "until-text \"PLAYER'S NAME\"\nwait 200\ntype Best\nkey Enter\n"
                        "until-text \"Exit\"\nclose\n",
        ten_entry_table());
    ASSERT_EQ(run.status, 0) << run.err;
    const long score = last_traced(run, "score");
    ASSERT_GT(score, 29) << "the game must beat the file's best";

    const std::string file = run.file(TABLE_FILE);
    // The 300 bytes that were read have to grow to a full table when it is saved.
    ASSERT_EQ(file.size(), 1200u) << "40 entries of 30 bytes";
    EXPECT_EQ(file.substr(0, 30),
              entry_bytes("Best" + std::string(16, '\xFF'), int(last_traced(run, "level")),
                          static_cast<unsigned long>(score)));
    EXPECT_EQ(file.substr(30, 300), ten_entry_table()) << "the old ten follow in order";
    // Entry 0 is the new best and 1 to 10 are the old ten, so the filled-up entries begin at 11.
    // Their score of 0 keeps them under the lowest score read, 20.
    for (int i = 11; i < 40; ++i)
        EXPECT_EQ(file.substr(std::size_t(i) * 30, 30), entry_bytes("Vacant", 0, 0))
            << "entry " << i << ": vacant, below every score that was read";
}

TEST(TopFortyGame, ANameBeginningWithDigitsSurvivesARestart) {
    // Ten entries of 5000 above the place the game earns: the last of them has blanks in front
    // of its score, which the name "007" typed below it must not run on into.
    std::string table;
    for (int i = 0; i < 40; ++i)
        table +=
            i < 10 ? entry_bytes("Big" + std::to_string(i), 9, 5000) : entry_bytes("Low", 1, 5);
    // This run has to outlive the second one, which gets a pointer to it in order to start in the
    // same folder.
    const simtest::SimRun first = run_with_table(
        PLAY_AND_QUIT + "until-text \"PLAYER'S NAME\"\nwait 200\ntype 007\nkey Enter\n"
                        "until-text \"Exit\"\nclose\n",
        table);
    ASSERT_EQ(first.status, 0) << first.err;

    simtest::SimOptions restart;
    restart.in_dir_of = &first;
    restart.script = "wait 20000\nkey Space\nuntil-text \"Exit\"\nkey Down\nkey Down\nkey Enter\n"
                     "until-text \"Press Any Key\"\nscreen table.txt\nkey Enter\n"
                     "until-text \"Exit\"\nclose\n";
    const simtest::SimRun second = simtest::run_sim(restart);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string shown = second.file("table.txt");
    // The file holds "Big9" behind 16 blanks, yet on the screen the name starts right at its
    // column.
    EXPECT_NE(shown.find("10-    5000   9  Big9"), std::string::npos) << shown;
    EXPECT_NE(shown.find("11- "), std::string::npos);
    EXPECT_NE(shown.find("007"), std::string::npos) << shown;
    // This is what a score of 5000 would look like with the next entry's name run on to it.
    EXPECT_EQ(shown.find("5000007"), std::string::npos) << shown;
    // Loading and showing the table must leave the file as the first run saved it, byte for byte.
    EXPECT_EQ(second.file(TABLE_FILE), first.file(TABLE_FILE));
}

TEST(TopFortyGame, ANameThatCannotBeSavedIsToldOnTheScreen) {
    simtest::SimOptions options;
    options.script = PLAY_AND_QUIT + "until-text \"PLAYER'S NAME\"\nwait 200\ntype Ann\nkey Enter\n"
                                     "wait 500\nscreen told.txt\nkey Enter\n"
                                     "until-text \"Exit\"\nclose\n";
    options.files[TABLE_FILE] = low_table();
    // The file can be read but not written, so the game finds its place as usual and only the
    // saving fails.
    options.read_only = {TABLE_FILE};
    const simtest::SimRun run = simtest::run_sim(options);
    // A failed save is reported but does not change the exit status.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.file(TABLE_FILE), low_table());
    EXPECT_NE(run.err.find("kelvox: cannot save kelvox.t40: Permission denied\n"),
              std::string::npos)
        << run.err;
    // The rows count from 0 here, so rows[24] is the screen's row 25 and rows[4] is row 5, where
    // the first entry stands.
    const std::vector<std::string> rows = simtest::split_lines(run.file("told.txt"));
    ASSERT_GE(rows.size(), 25u);
    EXPECT_NE(rows[24].find("Your name could not be saved to kelvox.t40: Permission denied"),
              std::string::npos)
        << "the bottom row: " << rows[24];
    EXPECT_NE(rows[4].find("Ann"), std::string::npos) << "the name stays shown above it";
}

} // namespace
