// The Functions Menu on the simulator: its screen, the highlight's edges, the choices.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "input/joystick.h"
#include "platform/clock.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "program/menu.h"
#include "support/emulated_pc_fixture.h"
#include "support/sim_runner.h"

namespace {

// Past the title to the first drawing of the menu.
const std::string TO_MENU = "wait 20000\nkey Space\nuntil-text \"Exit\"\n";
// When the title's sounds have ended, in the speaker log's microseconds.
constexpr double TITLE_ENDED_US = 20'000'500;
// What a chosen line leads to, dumped when the run has settled.
const std::string SETTLE_AND_DUMP = "wait 3000\nscreen after.txt\nclose\n";

// Each text identifies the screen that a menu choice leads to, so a test can tell from the dump
// alone which line was carried out.
const std::string TOP_FORTY_PROMPT = "Press Any Key when Finished";
const std::string CLOSING_TEXT = "We hope you have enjoyed this game";

// A text screen row holding text from column col.
std::string row_with(int col, const std::string& text) {
    // The text has to fit in the columns left, or replace would make the row longer than 80. A
    // menu line of 20 characters at column 30 fills columns 30 to 49.
    std::string row(80, ' ');
    row.replace(std::size_t(col - 1), text.size(), text);
    return row;
}

// Script lines for pressing a key several times in a row; zero times gives an empty script.
std::string keys(const std::string& name, int times) {
    std::string script;
    for (int i = 0; i < times; ++i)
        script += "key " + name + "\n";
    return script;
}

// Searches the dump as one string, so the text looked for has to stand within one screen row.
bool shows(const simtest::SimRun& run, const std::string& file, const std::string& text) {
    return run.file(file).find(text) != std::string::npos;
}

// Frequencies of the speaker's tones after the title ("us Hz" or "us off" a line in the log).
std::vector<double> tones_hz(const simtest::SimRun& run) {
    std::vector<double> tones;
    for (const std::string& line : simtest::split_lines(run.speaker_text())) {
        std::istringstream in(line);
        double at_us = 0;
        std::string value;
        // The test for "off" has to come before stod, which throws on text that is not a number.
        // Lines that do not parse as a time and a value are skipped, as are tones of the title.
        if (in >> at_us >> value && value != "off" && at_us > TITLE_ENDED_US)
            tones.push_back(std::stod(value));
    }
    return tones;
}

// The timer divides its clock by a whole number, so a tone seldom has the exact pitch asked for:
// 2500 Hz gives divisor 477, which is about 2501.4 Hz. The window of 10 Hz to each side takes that
// in.
bool has_beep(const simtest::SimRun& run) {
    for (const double hz : tones_hz(run))
        if (hz > 2490 && hz < 2510)
            return true;
    return false;
}

// One run of the program with this script.
simtest::SimRun run_script(const std::string& script, const std::vector<std::string>& words = {}) {
    // The speaker log is switched on for every run, as tones_hz reads it. The words stand for the
    // program's command line, such as QUIET.
    simtest::SimOptions options;
    options.script = script;
    options.words = words;
    options.speaker = true;
    return simtest::run_sim(options);
}

TEST(Menu, FirstScreenStandsInItsRowsAndColumns) {
    const simtest::SimRun run = run_script(TO_MENU + "screen menu.txt\nclose\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = simtest::split_lines(run.file("menu.txt"));
    ASSERT_EQ(rows.size(), 25u);
    // The expected screen starts blank and only the known rows are filled in, so stray text
    // anywhere on the 25 rows fails the comparison.
    std::vector<std::string> expected(25, std::string(80, ' '));
    expected[4] = row_with(20, "   Kelvox (c) 1987 by The Kelvox Team   ");
    expected[9] = row_with(30, "   Functions Menu   ");
    const char* const lines[] = {"Display Instructions", " Keyboard Explained ",
                                 " View The Top Forty ", "  Turn Joystick On  ",
                                 "   Turn Sound Off   ", "     Play Kelvox    ",
                                 "  Exit The Program  "};
    for (int line = 1; line <= 7; ++line)
        expected[std::size_t(9 + line)] = row_with(30, lines[line - 1]);
    for (std::size_t row = 0; row < 25; ++row)
        EXPECT_EQ(rows[row], expected[row]) << "row " << row + 1;
}

TEST(Menu, QuietStartsWithTheSoundOnLine) {
    const simtest::SimRun run = run_script(TO_MENU + "screen menu.txt\nclose\n", {"QUIET"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Index 14 is screen row 15, the fifth menu line. Using at makes a dump that is too short
    // throw instead of being read past its end.
    EXPECT_EQ(simtest::split_lines(run.file("menu.txt")).at(14),
              row_with(30, "   Turn Sound On    "));
}

// A way through the menu and a text that proves which line it ended on.
struct ChoiceCase {
    const char* what;
    std::string keys; // from the first drawing of the menu
    std::vector<std::string> words;
    std::string shown; // on the text screen once the choice has been carried out
};

TEST(Menu, HighlightStopsAtTheEdgesAndTheChoiceIsCarriedOut) {
    const ChoiceCase cases[] = {
        {"Up at line 1 stays there",
         keys("Up", 2) + keys("Down", 2) + keys("Enter", 1),
         {},
         TOP_FORTY_PROMPT},
        {"Down at line 7 stays there",
         keys("Down", 9) + keys("Up", 4) + keys("Enter", 1),
         {},
         TOP_FORTY_PROMPT},
        {"H and P move as Up and Down",
         keys("P", 3) + keys("H", 1) + keys("Enter", 1),
         {},
         TOP_FORTY_PROMPT},
        {"Exit line", keys("Down", 6) + keys("Enter", 1), {}, CLOSING_TEXT},
        {"Right Shift chooses",
         keys("Down", 2) + "wait 100\ndown RShift\nwait 50\nup RShift\n",
         {},
         TOP_FORTY_PROMPT},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a complete run of the program from its title, so no case inherits the
        // highlight of another.
        const simtest::SimRun run = run_script(TO_MENU + c.keys + SETTLE_AND_DUMP, c.words);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(shows(run, "after.txt", c.shown)) << run.file("after.txt");
    }
}

TEST(Menu, RightShiftBeepsOnlyWithSound) {
    // Both runs share this script, so the word QUIET is the only difference between them.
    const std::string script =
        TO_MENU + keys("Down", 2) + "wait 100\ndown RShift\nwait 50\nup RShift\n" + SETTLE_AND_DUMP;
    const simtest::SimRun loud = run_script(script);
    const simtest::SimRun quiet = run_script(script, {"QUIET"});
    ASSERT_EQ(loud.status, 0) << loud.err;
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_TRUE(has_beep(loud));
    EXPECT_FALSE(has_beep(quiet));
    // This asks for more than the missing beep: after the title, the quiet run may not sound a
    // tone of any pitch.
    EXPECT_TRUE(tones_hz(quiet).empty());
}

TEST(Menu, JoystickModeWithoutCalibrationRefusesToPlay) {
    // Line 4 to joystick mode; line 6 then only moves the highlight to line 2, so one Down
    // reaches line 3 and the Top Forty.
    const std::string script = TO_MENU + keys("Down", 3) + keys("Enter", 1) +
                               "wait 500\nscreen joystick.txt\n" + keys("Down", 2) +
                               keys("Enter", 1) + "wait 500\nscreen refused.txt\n" +
                               keys("Down", 1) + keys("Enter", 1) + SETTLE_AND_DUMP;
    const simtest::SimRun run = run_script(script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = simtest::split_lines(run.file("joystick.txt"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[11], row_with(30, " Calibrate Joystick "));
    EXPECT_EQ(rows[13], row_with(30, "  Turn Keyboard On  "));
    EXPECT_TRUE(shows(run, "refused.txt", "Functions Menu")) << "no game was started";
    EXPECT_TRUE(shows(run, "after.txt", TOP_FORTY_PROMPT)) << run.file("after.txt");
}

TEST(Menu, TogglesShowTheirNewTextAtOnce) {
    const std::string script = TO_MENU + keys("Down", 3) + keys("Enter", 1) + keys("Down", 1) +
                               keys("Enter", 1) + "wait 500\nscreen toggled.txt\n" + keys("Up", 1) +
                               keys("Enter", 1) + keys("Down", 1) + keys("Enter", 1) +
                               "wait 500\nscreen back.txt\nclose\n";
    const simtest::SimRun run = run_script(script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> toggled = simtest::split_lines(run.file("toggled.txt"));
    const std::vector<std::string> back = simtest::split_lines(run.file("back.txt"));
    ASSERT_EQ(toggled.size(), 25u);
    ASSERT_EQ(back.size(), 25u);
    EXPECT_EQ(toggled[13], row_with(30, "  Turn Keyboard On  "));
    EXPECT_EQ(toggled[14], row_with(30, "   Turn Sound On    "));
    EXPECT_EQ(back[11], row_with(30, " Keyboard Explained "));
    EXPECT_EQ(back[13], row_with(30, "  Turn Joystick On  "));
    EXPECT_EQ(back[14], row_with(30, "   Turn Sound Off   "));
}

TEST(Menu, TopForty) {
    const simtest::SimRun run = run_script(
        TO_MENU + keys("Down", 2) + keys("Enter", 1) + "until-text \"" + TOP_FORTY_PROMPT +
        "\"\nscreen top.txt\nwait 1500\nkey Space\n" + SETTLE_AND_DUMP);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = simtest::split_lines(run.file("top.txt"));
    ASSERT_EQ(rows.size(), 25u);
    // The table fills rows 5 to 24 with places 1 to 20 on the left and 21 to 40 on the right.
    // Checking its first and last rows pins both the column positions and the numbering.
    EXPECT_EQ(rows[1],
              "                  Kelvox's All Time Greatest Top Forty Scores                   ");
    EXPECT_EQ(rows[3],
              "        SCORE LVL  PLAYER'S NAME                SCORE LVL  PLAYER'S NAME        ");
    EXPECT_EQ(rows[4],
              "   1-    1000   0  Vacant                 21-    1000   0  Vacant               ");
    EXPECT_EQ(rows[23],
              "  20-    1000   0  Vacant                 40-    1000   0  Vacant               ");
    EXPECT_EQ(rows[24], row_with(27, TOP_FORTY_PROMPT));
    EXPECT_TRUE(shows(run, "after.txt", "Functions Menu")) << "a key goes back to the menu";
    EXPECT_EQ(run.file("kelvox.t40").size(), 1200u) << "the first start created the file";
}

// Attributes of the whole text screen as it stands, row by row.
std::vector<std::vector<std::uint8_t>> menu_attributes() {
    // Reads the live screen, so it has to be called from a scheduled event while the menu is still
    // up, not after the pass has returned.
    std::vector<std::vector<std::uint8_t>> rows;
    for (int row = 1; row <= 25; ++row) {
        std::vector<std::uint8_t> attrs;
        for (int col = 1; col <= 80; ++col)
            attrs.push_back(pc::text_cell(col, row).attr);
        rows.push_back(attrs);
    }
    return rows;
}

// Runs single menu passes inside the test process, where the program's settings are globals. They
// are therefore reset around each test, so that one test's toggles or calibration do not reach the
// next.
class MenuPass : public test::EmulatedPcTest {
  protected:
    void SetUp() override {
        EmulatedPcTest::SetUp();
        program_flags = {};
        calibration = JoystickCalibration{};
    }
    void TearDown() override {
        calibration = JoystickCalibration{};
        EmulatedPcTest::TearDown();
    }
};

TEST_F(MenuPass, HighlightFollowsTheChoiceInItsColours) {
    constexpr std::uint8_t NOTICE_ATTR = 0x14;    // red on blue
    constexpr std::uint8_t BOX_EDGE_ATTR = 0x24;  // red on green
    constexpr std::uint8_t PLAIN_ATTR = 0x31;     // blue on cyan
    constexpr std::uint8_t HIGHLIGHT_ATTR = 0x4E; // yellow on red
    std::vector<std::vector<std::uint8_t>> first;
    std::vector<std::vector<std::uint8_t>> moved;
    backend.at(1 * pc::NS_PER_MS, [&] { first = menu_attributes(); });
    // A pushed keystroke is a character and a scan code: {0, 80} is Down, which has no character,
    // and {13, 28} is Enter.
    backend.at(2 * pc::NS_PER_MS, [] { pc::keyboard_push({0, 80}); });
    backend.at(40 * pc::NS_PER_MS, [&] { moved = menu_attributes(); });
    backend.at(41 * pc::NS_PER_MS, [] {
        for (int i = 0; i < 3; ++i)
            pc::keyboard_push({0, 80});
        pc::keyboard_push({13, 28});
    });

    run_menu_pass();

    EXPECT_EQ(sound_on, 0) << "line 5 was chosen";
    EXPECT_EQ(menu_choice, 5);
    EXPECT_GT(idle_counter, 10) << "one count a poll";
    const std::pair<const char*, const std::vector<std::vector<std::uint8_t>>*> shots[] = {
        {"first drawing", &first}, {"after Down", &moved}};
    for (const auto& [what, rows] : shots) {
        SCOPED_TRACE(what);
        ASSERT_EQ(rows->size(), 25u);
        const int highlighted = rows == &first ? 1 : 2;
        for (int col = 1; col <= 80; ++col) {
            SCOPED_TRACE("column " + std::to_string(col));
            const bool in_box = col >= 30 && col <= 49;
            const bool in_notice = col >= 20 && col <= 59;
            for (int row = 1; row <= 25; ++row) {
                const std::uint8_t attr = (*rows)[std::size_t(row - 1)][std::size_t(col - 1)];
                // Rows 10 and 18 are the coloured edges of the menu box, and rows 11 to 17 hold
                // its seven lines, so row - 10 is the line number.
                if (in_box && (row == 10 || row == 18))
                    EXPECT_EQ(attr, BOX_EDGE_ATTR) << "row " << row;
                else if (in_box && row >= 11 && row <= 17)
                    EXPECT_EQ(attr, row - 10 == highlighted ? HIGHLIGHT_ATTR : PLAIN_ATTR)
                        << "row " << row;
                else if (in_notice && row == 5)
                    EXPECT_EQ(attr, NOTICE_ATTR);
                else
                    EXPECT_EQ(attr >> 4, 1) << "blue at row " << row;
            }
        }
    }
}

TEST_F(MenuPass, ArrowThatLeavesAScreenMovesTheHighlightInTheNextPass) {
    // Without a limit, a Top Forty screen that missed its key would wait on and the test would
    // hang instead of failing.
    backend.time_limit_ns = 10'000 * pc::NS_PER_MS; // a screen left waiting fails the test
    menu_choice = 3;
    backend.at(10 * pc::NS_PER_MS, [] { pc::keyboard_push({13, 28}); });
    // Down answers the Top Forty's wait with its first code; its second stays for the menu.
    backend.at(1500 * pc::NS_PER_MS, [] { pc::keyboard_push({0, 80}); });
    run_menu_pass();

    // The time is counted from now because the first pass has already moved the clock past 1500
    // ms. The 100 ms give the second pass time to use the leftover code before Enter arrives.
    backend.at(pc::now_ns() + 100 * pc::NS_PER_MS, [] { pc::keyboard_push({13, 28}); });
    run_menu_pass();
    EXPECT_EQ(menu_choice, 4);
    EXPECT_EQ(keyboard_mode, 0) << "line 4 was chosen";
}

// The stick held at y for the given span from the given time.
void hold_stick(test::ScriptedBackend& backend, float y, pc::Nanoseconds from_ns,
                pc::Nanoseconds until_ns) {
    // y is captured by value because the event runs after this function has returned.
    backend.at(from_ns, [y] {
        pc::JoystickState stick;
        stick.connected = true;
        stick.y = y;
        pc::set_joystick(stick);
    });
    backend.at(until_ns, [] {
        // The stick goes back to its default position but stays connected, so its release is seen
        // as centring and not as unplugging.
        pc::JoystickState centred;
        centred.connected = true;
        pc::set_joystick(centred);
    });
}

TEST_F(MenuPass, StickMovesTheHighlightFiveTimesASecond) {
    keyboard_mode = 0;
    calibration = JoystickCalibration{28, 28, 204, 204};
    // Held down for 450 ms: a move at once, then one after each 200 ms wait.
    hold_stick(backend, 1.0f, 0, 450 * pc::NS_PER_MS);
    std::vector<int> lines;
    for (int ms = 100; ms <= 600; ms += 100)
        backend.at(ms * pc::NS_PER_MS, [&lines] { lines.push_back(menu_choice); });
    backend.at(700 * pc::NS_PER_MS, [] { pc::keyboard_push({13, 28}); });

    run_menu_pass();

    // The samples are taken every 100 ms from 100 to 600. Those at 200 and 400 still show the old
    // line, because the move comes just after the wait of 200 ms has ended.
    EXPECT_EQ(lines, (std::vector<int>{2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(menu_choice, 4);
    EXPECT_EQ(keyboard_mode, 1) << "line 4 was chosen";
}

TEST_F(MenuPass, StickWithoutCalibrationDoesNotMoveTheHighlight) {
    keyboard_mode = 0;
    menu_choice = 5;
    hold_stick(backend, 1.0f, 0, 500 * pc::NS_PER_MS);
    backend.at(600 * pc::NS_PER_MS, [] { pc::keyboard_push({13, 28}); });

    run_menu_pass();

    EXPECT_EQ(menu_choice, 5);
    EXPECT_EQ(sound_on, 0) << "line 5 was chosen";
}

} // namespace
