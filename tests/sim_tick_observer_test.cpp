// A bot beside the simulator: it sees each tick's end and steers by pushing keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/board.h"
#include "base/globals.h"
#include "platform/keyboard.h"
#include "simulator/simulation.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Waiting for the menu text keeps the Down keys from being sent before the menu is on the screen.
// Five Downs and Enter then start a game.
constexpr const char* TO_A_GAME = "wait 8000\nkey Space\nuntil-text \"Exit The Program\"\n"
                                  "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";

// The worm's place as the callback finds it at the end of a tick.
struct Seen {
    long tick;
    int col;
    int row;
};

// A key pushed at the end of tick n must steer tick n + 1, neither sooner nor later. With '6'
// after tick 1 the worm goes from (12, 9) to (13, 9), and it keeps going right with no further
// key.
TEST(SimTickObserver, SeesEveryTickInOrderAndItsKeysSteerTheNextMove) {
    struct Case {
        const char* name;
        long turn_after; // 0: no key
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"no key: straight down from (12, 8)", 0, {{1, 12, 9}, {2, 12, 10}, {3, 12, 11}}},
        {"'6' after tick 1: right from tick 2", 1, {{1, 12, 9}, {2, 13, 9}, {3, 14, 9}}},
        {"'6' after tick 2: right from tick 3", 2, {{1, 12, 9}, {2, 12, 10}, {3, 13, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        // The copies go to the current directory under their bare names. copy_file fails on a name
        // that exists, so each case needs a fresh directory.
        for (const char* name : {"kelvox.ega", "kelvox.cga"})
            fs::copy_file(fs::path(KELVOX_DATA_DIR) / name, name);
        // A fresh program's game, whatever an earlier run in this process left.
        game = GameState{};
        std::vector<Seen> seen;
        simulator::SimulationOptions options;
        // Closing once tick 3 has ended limits the record to three entries.
        options.script = std::string(TO_A_GAME) + "until-tick 3\nclose\n";
        options.words = {"EGA", "QUIET"};
        // Called while run_simulation is still running, so the captured references stay valid.
        options.after_tick = [&](long tick) {
            seen.push_back({tick, game.worm_col, game.worm_row});
            // Ticks count from 1, so a turn_after of 0 never matches.
            if (tick == c.turn_after)
                pc::keyboard_push({'6', 0x07});
        };
        EXPECT_EQ(simulator::run_simulation(options), 0);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(seen.size(), c.expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].tick, c.expected[i].tick) << "entry " << i;
            EXPECT_EQ(seen[i].col, c.expected[i].col) << "tick " << seen[i].tick;
            EXPECT_EQ(seen[i].row, c.expected[i].row) << "tick " << seen[i].tick;
        }
    }
    // The flags outlive the run; later tests begin with the defaults.
    program_flags = {};
}

} // namespace
