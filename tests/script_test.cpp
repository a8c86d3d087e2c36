// The simulator's script language: what it accepts, and faulty scripts ending with status 125.
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "platform/script.h"
#include "support/script_lines.h"
#include "support/sim_runner.h"

namespace {

TEST(SimScript, ReadsEveryCommand) {
    auto script = script_lines("# a comment\n"
                               "wait 250\n"
                               "  key Enter   # trailing comment\n"
                               "type Hi there # not a comment\n"
                               "down LShift\r\n"
                               "up x\n"
                               "numlock off\n"
                               "stick -1.0 0.5\n"
                               "button 2 down\n"
                               "until-text \"Play \\\"it\\\" # now\" 500\n"
                               "until-tick 7\n"
                               "screen menu.txt\n"
                               "shot title.png\n"
                               "adapters cga\n"
                               "\n"
                               "key #\n"
                               "close\n");
    ASSERT_EQ(script.size(), 15u);
    EXPECT_EQ(script[0].command, pc::Command::WAIT);
    EXPECT_EQ(script[0].ms, 250u);
    EXPECT_EQ(script[0].line, 2);
    EXPECT_EQ(script[1].command, pc::Command::KEY);
    EXPECT_EQ(script[1].text, "Enter");
    EXPECT_EQ(script[2].command, pc::Command::TYPE);
    // type takes the rest of its line as text, so a # there is typed, whereas the one after "key
    // Enter" starts a comment.
    EXPECT_EQ(script[2].text, "Hi there # not a comment");
    EXPECT_EQ(script[3].command, pc::Command::DOWN);
    EXPECT_EQ(script[3].text, "LShift");
    EXPECT_EQ(script[4].command, pc::Command::UP);
    EXPECT_FALSE(script[5].on);
    EXPECT_FLOAT_EQ(script[6].x, -1.0f);
    EXPECT_FLOAT_EQ(script[6].y, 0.5f);
    EXPECT_EQ(script[7].number, 2);
    EXPECT_TRUE(script[7].on);
    // Inside the quotes a backslash escapes a quote and # is plain text; the number after the
    // closing quote is the time limit.
    EXPECT_EQ(script[8].text, "Play \"it\" # now");
    EXPECT_EQ(script[8].ms, 500u);
    EXPECT_EQ(script[9].number, 7);
    EXPECT_EQ(script[9].ms, pc::UNTIL_TICK_DEFAULT_MS);
    EXPECT_EQ(script[10].text, "menu.txt");
    EXPECT_EQ(script[11].command, pc::Command::SHOT);
    EXPECT_TRUE(script[12].cga);
    EXPECT_FALSE(script[12].ega);
    // As the argument of key, # is the name of a key and not the start of a comment.
    EXPECT_EQ(script[13].text, "#");
    EXPECT_EQ(script[13].line, 16);
    EXPECT_EQ(script[14].command, pc::Command::CLOSE);
}

TEST(SimScript, ReadsTheRecordingCommands) {
    auto script = script_lines("at 5000 7\n"
                               "at 18446744073709551615\n"
                               "keycode 0 72\n"
                               "shift-state 33\n"
                               "stick off\n"
                               "stick 0.25 -1\n"
                               "until-game 2 900\n"
                               "until-game 3\n");
    ASSERT_EQ(script.size(), 8u);
    EXPECT_EQ(script[0].command, pc::Command::AT);
    EXPECT_EQ(script[0].at_ns, 5000u);
    EXPECT_EQ(script[0].look, 7u);
    // This is 2^64 - 1, the largest unsigned 64-bit value, so the time has to be read as unsigned
    // and at full width.
    EXPECT_EQ(script[1].at_ns, 18446744073709551615u);
    // A look of 0 can stand for "none" because a script cannot write it: "at 5 0" is among the
    // faults below.
    EXPECT_EQ(script[1].look, 0u) << "no look: the time alone";
    EXPECT_EQ(script[2].command, pc::Command::KEYCODE);
    EXPECT_EQ(script[2].ascii, 0);
    EXPECT_EQ(script[2].scan, 72);
    EXPECT_EQ(script[3].command, pc::Command::SHIFT_STATE);
    EXPECT_EQ(script[3].number, 33);
    EXPECT_EQ(script[4].command, pc::Command::STICK);
    EXPECT_FALSE(script[4].connected);
    EXPECT_TRUE(script[5].connected);
    EXPECT_FLOAT_EQ(script[5].x, 0.25f);
    EXPECT_EQ(script[6].command, pc::Command::UNTIL_GAME);
    EXPECT_EQ(script[6].number, 2);
    EXPECT_EQ(script[6].ms, 900u);
    EXPECT_EQ(script[7].ms, pc::UNTIL_GAME_DEFAULT_MS);
}

TEST(SimScript, UntilTextWaitsAMinuteByDefault) {
    auto script = script_lines("until-text \"Exit\"\n");
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].ms, 60000u);
}

// The line counts from 1 and includes comments and blank lines, as in a text editor.
struct FaultCase {
    const char* script;
    int line;
};

TEST(SimScript, FaultsEndWithStatus125NamingTheLine) {
    // The table mixes lines that cannot be read with commands that fail while running, and both
    // must end the same way. "until-text \"Never shown\" 100" runs out of time, and "wait 10"
    // followed by "at 5000000" asks for 5 ms when 10 ms have already passed. Range rows sit just
    // beyond accepted values: button 2 is read above, button 3 is not.
    const FaultCase cases[] = {
        {"jump 5\n", 1},
        {"wait\n", 1},
        {"wait 10\nwait -5\n", 2},
        {"wait 1.5\n", 1},
        {"# comment\nkey Entr\n", 2},
        {"key LShift\n", 1},
        {"key a b\n", 1},
        {"type\n", 1},
        {"type caf\xc3\xa9\n", 1},
        {"down Shift\n", 1},
        {"numlock maybe\n", 1},
        {"stick 0.5\n", 1},
        {"stick 1.5 0\n", 1},
        {"stick x 0\n", 1},
        {"button 3 down\n", 1},
        {"button 1 pressed\n", 1},
        {"until-text Exit\n", 1},
        {"until-text \"Exit\n", 1},
        {"until-text \"Exit\" soon\n", 1},
        {"until-tick 0\n", 1},
        {"screen\n", 1},
        {"adapters vga\n", 1},
        {"close now\n", 1},
        {"wait 10\nadapters cga\n", 2},
        {"wait 5\n\nuntil-text \"Never shown\" 100\n", 3},
        {"until-tick 3 50\n", 1},
        {"wait 1\nscreen no-such-dir/screen.txt\n", 2},
        {"at\n", 1},
        {"at 5 0\n", 1},
        {"at 5 1 2\n", 1},
        {"at -5\n", 1},
        {"keycode 0\n", 1},
        {"keycode 256 72\n", 1},
        {"keycode 0 x\n", 1},
        {"shift-state\n", 1},
        {"shift-state 300\n", 1},
        {"stick off 1\n", 1},
        {"stick on\n", 1},
        {"until-game 0\n", 1},
        {"until-game two\n", 1},
        {"until-game 2 50\n", 1},
        {"wait 10\nat 5000000\n", 2},
        {"at 5000000 1\n", 1},
        {"# a look that does not come at its time\nat 0 100000\n", 2},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(std::string("script: ") + c.script);
        simtest::SimRun run = simtest::run_sim({.script = c.script});
        EXPECT_EQ(run.status, 125);
        std::string line = "script line " + std::to_string(c.line) + ":";
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        // The fault must be the whole of standard error: one line, with no second message after
        // it.
        EXPECT_EQ(simtest::split_lines(run.err).size(), 1u) << run.err;
    }
}

TEST(SimCommandLine, TimeLimitEndsWithStatus124) {
    // No script is given, so the time limit is what ends the run, with a status of its own beside
    // the 125 of a faulty script.
    simtest::SimRun run = simtest::run_sim({.max_seconds = 5});
    EXPECT_EQ(run.status, 124);
    EXPECT_NE(run.err.find("5 seconds"), std::string::npos) << run.err;
}

// Through a whole run: the title, the menu's play line, a game steered right after tick 3.
TEST(SimRun, KeyAfterUntilTickSteersTheNextTickAndTheSpeakerIsLogged) {
    // The five Down keys move from the menu's first line to the play line. KP6 is pressed after
    // tick 3 and before tick 4, and the wait for tick 5 makes sure that the tick it steers is in
    // the trace before the run closes. QUIET is left out here, where the speaker log is wanted.
    simtest::SimRun run =
        simtest::run_sim({.script = "wait 20000\nkey Enter\n"
                                    "until-text \"Exit The Program\"\n"
                                    "key Down\nkey Down\nkey Down\n"
                                    "key Down\nkey Down\nwait 100\nkey Enter\n"
                                    "until-tick 3\nkey KP6\nuntil-tick 5\nclose\n",
                          .trace = true,
                          .speaker = true,
                          .max_seconds = 120});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> trace = simtest::split_lines(run.trace_text());
    ASSERT_GE(trace.size(), 6u);
    EXPECT_EQ(trace[0].rfind("{\"game\":1,\"seed\":", 0), 0u) << trace[0];
    EXPECT_NE(trace[3].find("\"tick\":3,"), std::string::npos) << trace[3];
    // The worm still goes down on tick 3 and turns right on tick 4, which places the key's effect
    // on exactly the next tick.
    EXPECT_NE(trace[3].find("\"dx\":0,\"dy\":1,"), std::string::npos) << trace[3];
    EXPECT_NE(trace[4].find("\"tick\":4,"), std::string::npos) << trace[4];
    EXPECT_NE(trace[4].find("\"dx\":1,\"dy\":0,"), std::string::npos) << trace[4];

    std::vector<std::string> speaker = simtest::split_lines(run.speaker_text());
    ASSERT_FALSE(speaker.empty());
    // A line is a whole number of microseconds, then a number with one decimal or the word off.
    const std::regex line_form(R"((\d+) (\d+\.\d|off))");
    unsigned long long previous_us = 0;
    for (const std::string& line : speaker) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, line_form)) << line;
        unsigned long long at_us = std::stoull(match[1]);
        // Equal times pass, since two changes may fall in the same microsecond; going back does
        // not.
        EXPECT_GE(at_us, previous_us) << line;
        previous_us = at_us;
    }
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The first byte ends up highest: 00 00 02 80 gives 0x280, which is 640. The cast keeps a byte
    // such as 0x80 from being sign-extended over the bytes already read, and at() throws if fewer
    // than four bytes are left.
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Counts UTF-8 characters: every byte that does not continue a sequence.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80. The three bytes
    // E2 95 9A of a box-drawing corner thus count as one.
    for (char byte : text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

TEST(SimRun, ShotAndScreenCaptureTheVisibleScreen) {
    struct CaptureCase {
        const char* word;
        std::uint32_t height;
    };
    for (const CaptureCase& c : {CaptureCase{"EGA", 350}, CaptureCase{"CGA", 200}}) {
        SCOPED_TRACE(c.word);
        // The title is captured before any key and the menu after its text has appeared, so one
        // run covers both a picture and a text screen.
        simtest::SimRun run = simtest::run_sim(
            {.script = "wait 20000\nshot title.png\nkey Enter\nuntil-text \"Exit The Program\"\n"
                       "screen menu.txt\nshot menu.png\nclose\n",
             .words = {c.word, "QUIET"},
             .max_seconds = 120});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const char* name : {"title.png", "menu.png"}) {
            SCOPED_TRACE(name);
            std::string png = run.file(name);
            // A PNG starts with an 8-byte signature, then the length and type of its header chunk,
            // 4 bytes each. The width is therefore at 16 and the height at 20, and 24 bytes are
            // enough to read both.
            ASSERT_GE(png.size(), 24u);
            EXPECT_EQ(png.substr(1, 3), "PNG");
            EXPECT_EQ(big_endian(png, 16), 640u);
            EXPECT_EQ(big_endian(png, 20), c.height);
        }
        std::vector<std::string> rows = simtest::split_lines(run.file("menu.txt"));
        // The dump keeps the full 25 by 80 text screen, trailing spaces included. Rows are
        // measured in characters because box-drawing ones take several bytes.
        ASSERT_EQ(rows.size(), 25u);
        for (const std::string& row : rows)
            EXPECT_EQ(characters(row), 80u) << row;
    }
}

// From the title to the first tick of a game on the menu's play line.
const std::string TO_GAME = "wait 20000\nkey Enter\nuntil-text \"Exit The Program\"\n"
                            "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";

// The trace line of a tick of the latest game, or "" when there is none.
std::string tick_line(const std::string& trace, int tick) {
    std::string found;
    // A game header drops what an earlier game left, so a latest game that ended before the tick
    // gives "" and not the earlier game's line. The comma after the number keeps tick 1 from
    // matching tick 10.
    for (const std::string& line : simtest::split_lines(trace)) {
        if (line.rfind("{\"game\":", 0) == 0)
            found.clear();
        else if (line.rfind("{\"tick\":" + std::to_string(tick) + ",", 0) == 0)
            found = line;
    }
    return found;
}

// Raw codes and a whole shift-state byte, as a recording gives them, steer the worm (going down
// from the start) on the tick after them.
TEST(SimRun, KeycodeAndShiftStateReachThePcAsGiven) {
    // The lines run between tick 3 and tick 4, and the direction is looked up in the trace of tick
    // 4.
    struct InputCase {
        const char* lines;
        const char* direction_on_tick_4;
    };
    const InputCase cases[] = {
        {"keycode 54 77\n", "\"dx\":1,\"dy\":0,"},           // '6' with KP6's scan code
        {"keycode 52 75\n", "\"dx\":-1,\"dy\":0,"},          // '4'
        {"keycode 0 75\n", "\"dx\":0,\"dy\":1,"},            // keypad 4 without NumLock: no digit
        {"shift-state 0\nkey KP6\n", "\"dx\":0,\"dy\":1,"},  // NumLock off from the byte
        {"shift-state 32\nkey KP6\n", "\"dx\":1,\"dy\":0,"}, // and on again
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.lines);
        simtest::SimRun run = simtest::run_sim(
            {.script = TO_GAME + "until-tick 3\n" + c.lines + "until-tick 4\nclose\n",
             .words = {"QUIET"},
             .trace = true,
             .max_seconds = 120});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(tick_line(run.trace_text(), 4).find(c.direction_on_tick_4), std::string::npos)
            << tick_line(run.trace_text(), 4);
    }
}

// Ctrl and Alt in the shift-state byte end the game after the tick, and `at` lets the script go
// on at an absolute time: the title's key at 20 s is the same run as after `wait 20000`.
TEST(SimRun, AtWaitsForItsTimeAndShiftStateEndsTheGame) {
    // 44 is 32 + 8 + 4: NumLock stays on, and Alt and Ctrl are held.
    const std::string by_wait = TO_GAME + "until-tick 3\nshift-state 44\nuntil-text \"Exit\"\n"
                                          "screen menu.txt\nclose\n";
    std::string by_at = by_wait;
    // TO_GAME has to begin with "wait 20000" for this replacement at position 0 to hit the right
    // text. 20000 ms are 20000000000 ns, and the rest of the script is unchanged.
    by_at.replace(0, std::string("wait 20000").size(), "at 20000000000");
    simtest::SimRun waited = simtest::run_sim(
        {.script = by_wait, .words = {"QUIET"}, .trace = true, .max_seconds = 120});
    simtest::SimRun at =
        simtest::run_sim({.script = by_at, .words = {"QUIET"}, .trace = true, .max_seconds = 120});
    ASSERT_EQ(waited.status, 0) << waited.err;
    ASSERT_EQ(at.status, 0) << at.err;
    // The whole traces are compared, game headers with their seeds included, so even a different
    // seed would show.
    EXPECT_EQ(at.trace_text(), waited.trace_text());
    EXPECT_EQ(tick_line(at.trace_text(), 4), "") << "the game ends after tick 3";
    EXPECT_NE(at.file("menu.txt").find("Functions Menu"), std::string::npos);
}

// Between games until-tick looks at the game that ended; until-game waits for the next one, and
// the ticks after it are the new game's.
TEST(SimRun, UntilGameDrivesTwoWholeGamesInOneScript) {
    // Ctrl and Alt end the first game after tick 3. They are released once the menu is back, so
    // that the second game does not start with them held.
    const std::string first_game = TO_GAME + "until-tick 3\ndown Ctrl\ndown Alt\n"
                                             "until-text \"Exit The Program\"\nup Ctrl\nup Alt\n";
    struct BetweenCase {
        const char* between;
        int status;
    };
    // A limit of 1 ms passes just when the condition already holds, and an expired wait ends with
    // the status of a script fault, 125.
    const BetweenCase cases[] = {
        {"until-tick 3 1\n", 0},     // met at once by the ended game
        {"until-tick 4 100\n", 125}, // never: no game runs meanwhile
        {"until-game 1 1\n", 0},     // the first game has started already
        {"until-game 2 100\n", 125},
    };
    for (const BetweenCase& c : cases) {
        SCOPED_TRACE(c.between);
        simtest::SimRun run = simtest::run_sim(
            {.script = first_game + c.between + "close\n", .words = {"QUIET"}, .max_seconds = 120});
        EXPECT_EQ(run.status, c.status) << run.err;
    }

    // The menu still stands on the play line after the first game, so a single Enter starts the
    // second. KP6 follows until-game directly, to come before the new game's first tick.
    simtest::SimRun run = simtest::run_sim(
        {.script = first_game + "key Enter\nuntil-game 2\nkey KP6\nuntil-tick 2\ndown Ctrl\n"
                                "down Alt\nuntil-text \"Exit The Program\"\nclose\n",
         .words = {"QUIET"},
         .trace = true,
         .max_seconds = 120});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> games;
    for (const std::string& line : simtest::split_lines(run.trace_text())) {
        // Cut at the first comma, the header keeps its game number and loses the seed, which this
        // test does not compare.
        if (line.rfind("{\"game\":", 0) == 0)
            games.push_back(line.substr(0, line.find(',')));
    }
    EXPECT_EQ(games, (std::vector<std::string>{"{\"game\":1", "{\"game\":2"}));
    // Steered right before its first tick, the second game's worm leaves the start column.
    EXPECT_NE(tick_line(run.trace_text(), 1).find("\"col\":13,\"row\":8,"), std::string::npos)
        << tick_line(run.trace_text(), 1);
    // The first game did reach tick 3, so this also relies on tick_line forgetting it at the
    // second header.
    EXPECT_EQ(tick_line(run.trace_text(), 3), "") << "the second game ends after tick 2";
}

} // namespace
