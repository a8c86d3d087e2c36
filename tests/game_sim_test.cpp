// Games in the simulator, started from the menu: the trace of a game without input, its seed,
// and the game screen on both adapters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim_runner.h"

namespace {

using simtest::run_sim;
using simtest::SimOptions;
using simtest::SimRun;
using simtest::split_lines;

// Past the title, down the menu to "Play Kelvox" after menu_ms more, then ticks of a game
// that nobody steers.
std::string play_script(int menu_ms, int ticks) {
    // menu_ms moves the moment at which the game starts, and the game's seed depends on it.
    std::string script = "wait 8000\nkey Space\nwait " + std::to_string(menu_ms) + "\n";
    for (int i = 0; i < 5; ++i)
        script += "key Down\nwait 100\n";
    // The script goes on when the trace has reached that tick, so it need not know how long a tick
    // lasts at the current level.
    script += "key Enter\nuntil-tick " + std::to_string(ticks) + "\nshot game.png\nclose\n";
    return script;
}

SimRun play(const std::vector<std::string>& words, int menu_ms, int ticks) {
    SimOptions options;
    options.script = play_script(menu_ms, ticks);
    options.words = words;
    options.trace = true;
    return run_sim(options);
}

// Keeps the lines that begin with the tick key and drops the others, such as the header with the
// seed. rfind() from position 0 tests for a prefix without searching the rest of the line.
std::vector<std::string> tick_lines(const std::string& trace) {
    std::vector<std::string> ticks;
    for (const std::string& line : split_lines(trace))
        if (line.rfind("{\"tick\":", 0) == 0)
            ticks.push_back(line);
    return ticks;
}

// Reads a flat line of the trace without a JSON parser: from {"tick":3,"col":12} the name "col"
// gives 12. A string keeps its quotes, and a value ends at the first comma or closing brace, so
// one that holds either would be cut. A missing name gives "".
std::string field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + key.size();
    return line.substr(from, line.find_first_of(",}", from) - from);
}

TEST(GameSim, SameRunSameTraceOtherSeedOtherTrace) {
    const SimRun first = play({"QUIET"}, 500, 40);
    const SimRun again = play({"QUIET"}, 500, 40);
    // The same run but for 400 ms more in the menu, which is enough to give another seed.
    const SimRun later = play({"QUIET"}, 900, 40);
    ASSERT_EQ(first.err, "");
    const std::vector<std::string> first_lines = split_lines(first.trace_text());
    ASSERT_FALSE(first_lines.empty());
    EXPECT_EQ(first_lines[0].rfind("{\"game\":1,\"seed\":", 0), 0u) << first_lines[0];
    EXPECT_EQ(field(first_lines[0], "adapter"), "0");
    EXPECT_EQ(field(first_lines[0], "sound"), "0");
    EXPECT_EQ(first.trace_text(), again.trace_text());
    const std::vector<std::string> later_lines = split_lines(later.trace_text());
    ASSERT_FALSE(later_lines.empty());
    EXPECT_NE(field(first_lines[0], "seed"), field(later_lines[0], "seed"));
    // Compared without the headers: those differ by the seed anyway, and it is the course of the
    // game that has to differ.
    EXPECT_NE(tick_lines(first.trace_text()), tick_lines(later.trace_text()));
}

TEST(GameSim, FirstTicksOfAGameMovingDown) {
    const SimRun run = play({"EGA", "QUIET"}, 500, 3);
    const std::vector<std::string> ticks = tick_lines(run.trace_text());
    ASSERT_EQ(ticks.size(), 3u) << run.err;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(ticks[i]);
        EXPECT_EQ(field(ticks[i], "tick"), std::to_string(i + 1));
        EXPECT_EQ(field(ticks[i], "col"), "12");
        // The worm starts in row 8 and the first tick is traced after its step, so the rows are 9,
        // 10 and 11.
        EXPECT_EQ(field(ticks[i], "row"), std::to_string(9 + i));
        // At level 1 each tick adds one point.
        EXPECT_EQ(field(ticks[i], "score"), std::to_string(i + 1));
        EXPECT_EQ(field(ticks[i], "level"), "1");
        EXPECT_EQ(field(ticks[i], "worms"), "4");
        EXPECT_EQ(field(ticks[i], "safelane"), "22");
        const std::string board = field(ticks[i], "board");
        // 23 columns by 18 rows, one character a cell, and the 2 quotes that field() leaves on:
        // 416. It also guards the index below.
        ASSERT_EQ(board.size(), 2u + 23u * 18u);
        // The start cell and every step since hold the trail, or what growth made of it.
        EXPECT_NE(board[1 + 8 * 23 + 12], '3');
    }
}

TEST(GameSim, GameScreenOnBothAdapters) {
    for (const char* adapter : {"EGA", "CGA"}) {
        SCOPED_TRACE(adapter);
        const SimRun run = play({adapter, "QUIET"}, 500, 12);
        ASSERT_EQ(run.err, "");
        EXPECT_TRUE(run.has_file("game.png"));
        const std::vector<std::string> ticks = tick_lines(run.trace_text());
        ASSERT_EQ(ticks.size(), 12u);
        const std::string rows = std::string(adapter) == "EGA" ? "18" : "14";
        EXPECT_EQ(field(split_lines(run.trace_text())[0], "adapter"),
                  std::string(adapter) == "EGA" ? "0" : "1");
        // The board is traced at the adapter's own height: 416 characters on EGA, 2 + 23 * 14 =
        // 324 on CGA.
        EXPECT_EQ(field(ticks.back(), "board").size(), 2u + 23u * std::stoul(rows));
    }
}

TEST(GameSim, LastWormEndsTheGameAndTheMenuComesBack) {
    SimOptions options;
    // Builds its own script, because play_script() stops at a given tick and this game has to run
    // to its end.
    options.script = "wait 8000\nkey Space\nwait 500\n";
    for (int i = 0; i < 5; ++i)
        options.script += "key Down\nwait 100\n";
    // Nobody steers: the worm dies four times well within five minutes, then the banner waits.
    options.script += "key Enter\nwait 300000\nkey Space\nuntil-text \"Play Kelvox\" 5000\n"
                      "screen menu.txt\nclose\n";
    options.words = {"EGA", "QUIET"};
    options.trace = true;
    const SimRun run = run_sim(options);
    ASSERT_EQ(run.err, "");
    const std::vector<std::string> ticks = tick_lines(run.trace_text());
    // The last tick is compared with the one before it, so there must be two.
    ASSERT_GE(ticks.size(), 2u);
    const std::string& last = ticks.back();
    const std::string& before = ticks[ticks.size() - 2];
    EXPECT_EQ(field(last, "game_over"), "1");
    EXPECT_EQ(field(last, "worms"), "0");
    EXPECT_EQ(field(before, "game_over"), "0");
    // The tick that loses the last worm ends before growth runs, and growth is what adds to the
    // score.
    EXPECT_EQ(field(last, "score"), field(before, "score")) << "no growth after the last worm";
    EXPECT_NE(run.file("menu.txt").find("Play Kelvox"), std::string::npos);
}

} // namespace
