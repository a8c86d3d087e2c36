// Start-up: the command words, the adapter choice and its messages, what start-up fixes.
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/board.h"
#include "base/globals.h"
#include "base/screen_mode.h"
#include "files/shape_file.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"
#include "program/command_line.h"
#include "screens/text_cursor.h"
#include "simulator/simulation.h"
#include "support/scratch_dir.h"
#include "support/sim_runner.h"

namespace {

// Expected result of one command line. An adapter of -1 means that no word chose one.
struct WordsCase {
    std::vector<std::string> words;
    int adapter;
    int sound_on;
};

// A word counts only as a whole and in any letter case, so "EGA2", "/EGA" and "CGA " with its
// trailing space are ignored. Of several adapter words the first wins: CGA, QUIET, EGA gives
// adapter 1 with the sound off.
TEST(CommandWords, ChooseAdapterAndSound) {
    const WordsCase cases[] = {
        {{}, -1, 1},
        {{"EGA"}, 0, 1},
        {{"ega"}, 0, 1},
        {{"Ega"}, 0, 1},
        {{"cGa"}, 1, 1},
        {{"QUIET"}, -1, 0},
        {{"quiet"}, -1, 0},
        {{"EGA", "CGA"}, 0, 1},
        {{"CGA", "EGA"}, 1, 1},
        {{"CGA", "QUIET", "EGA"}, 1, 0},
        {{"EGA2"}, -1, 1},
        {{"/EGA"}, -1, 1},
        {{"EG"}, -1, 1},
        {{"QUIETLY", "xCGA", "CGA "}, -1, 1},
        {{"EGA", "other", "words"}, 0, 1},
    };
    for (const WordsCase& c : cases) {
        std::string name;
        for (const std::string& word : c.words)
            name += "[" + word + "]";
        SCOPED_TRACE("words " + name);
        // The flags are reset before each row so that one row's choice can't carry into the next,
        // and once more after the loop for the tests that follow.
        program_flags = {};
        read_command_words(c.words);
        EXPECT_EQ(adapter, c.adapter);
        EXPECT_EQ(sound_on, c.sound_on);
    }
    program_flags = {};
}

struct AdapterCase {
    const char* adapters;
    std::vector<std::string> words;
    const char* message; // nullptr: start-up goes past the adapter choice
};

// The adapter asked for must be among those present, and only the first adapter word is
// considered. With just an EGA card, the words CGA, EGA still fail for want of CGA. An unknown
// word such as EGA2 asks for nothing, so a lone CGA card is accepted.
TEST(AdapterChoice, MessagesAndExitStatusOne) {
    const AdapterCase cases[] = {
        {"none", {}, "Neither CGA nor EGA detected\r\n"},
        {"none", {"QUIET"}, "Neither CGA nor EGA detected\r\n"},
        {"cga", {"EGA"}, "No EGA card detected\r\n"},
        {"none", {"ega"}, "No EGA card detected\r\n"},
        {"ega", {"CGA"}, "No CGA card detected\r\n"},
        {"ega", {"CGA", "EGA"}, "No CGA card detected\r\n"},
        {"cga", {"EGA", "CGA"}, "No EGA card detected\r\n"},
        {"cga", {"EGA2"}, nullptr},
        {"ega", {}, nullptr},
        {"both", {"CGA"}, nullptr},
    };
    for (const AdapterCase& c : cases) {
        std::string name = std::string("adapters ") + c.adapters;
        for (const std::string& word : c.words)
            name += " " + word;
        SCOPED_TRACE(name);
        simtest::SimRun run = simtest::run_sim(
            {.script = std::string("adapters ") + c.adapters + "\nclose\n", .words = c.words});
        if (c.message) {
            EXPECT_EQ(run.status, 1);
            // The whole output is compared, so the message must be the only thing printed, down to
            // its carriage return and line feed.
            EXPECT_EQ(run.out, c.message);
            EXPECT_FALSE(run.has_file("kelvox.t40"));
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out.find("detected"), std::string::npos);
        }
    }
}

// The absence of kelvox.t40 after a failed start proves something only because the last run, with
// the shapes in place, does create it.
TEST(StartupOrder, AMissingShapeFileEndsTheRunBeforeTheTopFortyIsLoaded) {
    for (const char* word : {"EGA", "CGA"}) {
        SCOPED_TRACE(word);
        simtest::SimRun run = simtest::run_sim({.words = {word}, .copy_shapes = false});
        EXPECT_EQ(run.status, 3);
        EXPECT_FALSE(run.has_file("kelvox.t40")) << "the Top Forty comes after the shapes";
    }
    simtest::SimRun run = simtest::run_sim({.script = "close\n", .words = {"EGA"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.has_file("kelvox.t40")) << "with the shapes, the Top Forty is created";
}

// In-process runs in a directory of their own, to look at what start-up fixed.
class StartupRun : public ::testing::Test {
  protected:
    // The optional lets the directory be created just before each test and removed in TearDown,
    // rather than with the fixture object.
    void SetUp() override { scratch_.emplace(); }
    void TearDown() override {
        scratch_.reset();
        program_flags = {};
    }
    // The simulation runs inside the test process, so globals such as profile and shape_table can
    // still be read after it returns. The result is the run's status, which these tests leave
    // unchecked.
    int run(const std::string& script, std::vector<std::string> words) {
        simulator::SimulationOptions options;
        options.script = script;
        options.words = std::move(words);
        return simulator::run_simulation(options);
    }

  private:
    std::optional<ScratchDir> scratch_;
};

struct ProfileCase {
    const char* adapters;
    std::vector<std::string> words;
    int adapter;
    int board_rows;
    int graph_mode;
    int graph_driver;
};

// With both cards present and no words, EGA (adapter 0) is taken; a CGA word overrides that, and a
// later "Ega" doesn't change it back. Cell height and y divisor aren't in the table because they
// follow from the adapter alone.
TEST_F(StartupRun, FixesTheProfileOfTheChosenAdapter) {
    const ProfileCase cases[] = {
        {"both", {}, 0, 18, 1, 3},
        {"cga", {}, 1, 14, 4, 1},
        {"ega", {"ega"}, 0, 18, 1, 3},
        {"both", {"CGA"}, 1, 14, 4, 1},
        {"both", {"cga", "Ega"}, 1, 14, 4, 1},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(std::string("adapters ") + c.adapters);
        run(std::string("adapters ") + c.adapters + "\nclose\n", c.words);
        EXPECT_EQ(adapter, c.adapter);
        EXPECT_EQ(profile.board_rows, c.board_rows);
        EXPECT_EQ(profile.cell_height, c.adapter == 1 ? 12 : 17);
        EXPECT_FLOAT_EQ(profile.y_divisor, c.adapter == 1 ? 1.75f : 1.0f);
        EXPECT_EQ(profile.graph_mode, c.graph_mode);
        EXPECT_EQ(profile.graph_driver, c.graph_driver);
    }
}

TEST_F(StartupRun, EveryShapeSlotHoldsItsOwnRecordOfTheShapeFile) {
    // Records of 280 bytes, of which an image slot keeps the first 279.
    constexpr std::size_t RECORD_BYTES = 280;
    std::filesystem::copy_file(std::filesystem::path(KELVOX_DATA_DIR) / "kelvox.ega", "kelvox.ega");
    const std::string file = read_bytes("kelvox.ega");
    // The size check comes before the run so that each substr below starts inside the string; the
    // last record begins at 26 * 280 = 7280 of 7560 bytes.
    ASSERT_EQ(file.size(), 27 * RECORD_BYTES);
    // Emptying the slots first ensures that whatever they hold afterwards was put there by this
    // run and not by an earlier test.
    for (std::span<const std::uint8_t>& slot : shape_table)
        slot = {};
    run("adapters ega\nclose\n", {});
    for (std::size_t k = 0; k < 27; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        ASSERT_EQ(shape_table[k].size(), 279u);
        // Slot 2, for instance, must equal bytes 560 to 838 of the file; byte 839 is the one left
        // out.
        EXPECT_EQ(std::string(shape_table[k].begin(), shape_table[k].end()),
                  file.substr(k * RECORD_BYTES, 279));
    }
}

// On CGA the divisor is 1.75: 345 / 1.75 = 197.14 gives 197 and 335 / 1.75 = 191.43 gives 191. On
// EGA the divisor is 1, so y is unchanged.
TEST_F(StartupRun, ProfileY) {
    run("adapters cga\nclose\n", {});
    EXPECT_EQ(profile_y(345), 197);
    EXPECT_EQ(profile_y(335), 191);
    run("adapters ega\nclose\n", {});
    EXPECT_EQ(profile_y(345), 345);
}

// From the title to the menu, down to its exit line, chosen.
constexpr const char* TO_THE_CLOSING_SCREEN = "wait 20000\n"
                                              "key Enter\n"
                                              "until-text \"Exit The Program\"\n"
                                              "key Down\nkey Down\nkey Down\nkey Down\n"
                                              "key Down\nkey Down\nwait 100\nkey Enter\n"
                                              "until-text \"We hope you have enjoyed\"\n"
                                              "wait 1500\n";

// A key with a character ends the program with that character's code, so q gives 113 and Esc 27.
// F1 has no character and gives 0, while Right Shift, which acts as a button, gives 1.
TEST(ProgramEnd, ExitStatusIsWhatTheClosingWaitReturned) {
    struct EndCase {
        const char* last_lines;
        int status;
    };
    const EndCase cases[] = {
        {"key q\n", 'q'},
        {"key Esc\n", 27},
        {"key F1\n", 0},
        {"down RShift\nwait 200\nup RShift\n", 1},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.last_lines);
        // The shared script stops at the closing screen, and the row's own lines then supply the
        // one input that ends the wait there. The time limit keeps a run that never gets that far
        // from hanging the suite.
        simtest::SimRun run =
            simtest::run_sim({.script = std::string(TO_THE_CLOSING_SCREEN) + c.last_lines,
                              .words = {"QUIET"},
                              .max_seconds = 120});
        EXPECT_EQ(run.status, c.status) << run.err;
    }
}

// The menu wording is the evidence: it offers to turn the sound on, which the script waits to see
// before it closes.
TEST(ProgramEnd, QuietAloneStartsWithSoundOff) {
    simtest::SimRun run = simtest::run_sim(
        {.script = "wait 20000\nkey Enter\nuntil-text \"   Turn Sound On    \" 5000\nclose\n",
         .words = {"quiet"},
         .max_seconds = 120});
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(StartupRun, ShutGraphicsLeavesAFreshTextScreen) {
    run("close\n", {});
    int driver = EGA;
    int mode = EGAHI;
    // The first run is over by now, so the test enters graphics mode by itself. BGI wants the
    // driver registered before initgraph is called.
    registerbgidriver(EGA);
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    profile = EGA_PROFILE;
    setgraphmode(EGAHI);
    // The cursor is hidden beforehand so that finding it visible afterwards shows that
    // shut_graphics brought it back.
    hide_text_cursor();
    shut_graphics();
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT);
    EXPECT_TRUE(pc::cursor_visible());
    EXPECT_EQ(pc::cursor_col(), 1);
    // Text positions count from 1, so column 1, row 1 is the top left corner.
    EXPECT_EQ(pc::cursor_row(), 1);
    EXPECT_EQ(pc::text_row(1), std::string(80, ' '));
}

TEST_F(StartupRun, HideTextCursorSwitchesTheCursorOffUntilTheNextModeChange) {
    run("close\n", {});
    pc::text_mode_set();
    gotoxy(10, 5);
    ASSERT_TRUE(pc::cursor_visible());
    // Hiding must affect visibility alone: the cursor stays at column 10, row 5. Only the mode set
    // further down makes it visible again.
    hide_text_cursor();
    EXPECT_FALSE(pc::cursor_visible());
    EXPECT_EQ(pc::cursor_col(), 10);
    EXPECT_EQ(pc::cursor_row(), 5);
    pc::text_mode_set();
    EXPECT_TRUE(pc::cursor_visible());
}

} // namespace
