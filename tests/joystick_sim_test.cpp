// The joystick end to end in the simulator: a calibration from the menu, then a game steered by it.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim_runner.h"

namespace {

// Title, menu to joystick mode and the calibration line, the five readings.
constexpr const char* CALIBRATE = R"(wait 20000
key Enter
until-text "Exit The Program"
key Down
key Down
key Down
wait 200
key Enter
until-text "Calibrate Joystick"
key Up
key Up
wait 300
key Enter
until-text "Joystick Calibration"
stick 0 -1
wait 300
button 1 down
wait 200
button 1 up
stick 0 1
wait 300
button 1 down
wait 200
button 1 up
stick -1 0
wait 300
button 1 down
wait 200
button 1 up
stick 1 0
wait 300
button 1 down
wait 200
button 1 up
stick 0 0
wait 300
screen cal_screen.txt
button 1 down
wait 200
button 1 up
wait 500
)";
// From the calibration's return to the menu (highlight on its line) into a game.
constexpr const char* PLAY_AFTER_CALIBRATION = R"(key Down
key Down
key Down
key Down
wait 300
key Enter
screen g.txt
shot g.png
)";

// Each tick's direction from the trace.
std::vector<std::pair<int, int>> directions(const std::string& trace) {
    static const std::regex tick_dir(R"re("tick":\d+,.*"dx":(-?\d+),"dy":(-?\d+))re");
    std::vector<std::pair<int, int>> dirs;
    for (const std::string& line : simtest::split_lines(trace)) {
        std::smatch m;
        if (std::regex_search(line, m, tick_dir))
            dirs.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
    }
    return dirs;
}

TEST(JoystickInTheSimulator, CalibrationThenSteeringByTheStick) {
    const std::string script = std::string(CALIBRATE) + PLAY_AFTER_CALIBRATION +
                               "until-tick 3\n"
                               "stick 1 0\n"
                               "until-tick 8\n"
                               "stick 0.1 -0.1\n"
                               "until-tick 12\n"
                               "stick -1 -1\n"
                               "until-tick 16\n"
                               "stick 0 1\n"
                               "until-tick 20\n"
                               "close\n";
    simtest::SimOptions options;
    options.script = script;
    options.words = {"QUIET"};
    options.trace = true;
    const simtest::SimRun run = simtest::run_sim(options);
    ASSERT_EQ(run.status, 0) << run.err;
    // Counts 5 and 235 at the ends, 120 centred: thresholds 28 and 204, each whole in its byte.
    EXPECT_EQ(run.file("kelvox.joy"), std::string("\x1C\x1C\xCC\xCC"));

    const auto dirs = directions(run.trace_text());
    ASSERT_GE(dirs.size(), 20u);
    struct Case {
        std::size_t tick;
        std::pair<int, int> dir;
        const char* name;
    };
    const Case cases[] = {
        {2, {0, 1}, "the start's course"},
        {6, {1, 0}, "pushed right"},
        {11, {1, 0}, "near the centre the course is kept"},
        {15, {-1, -1}, "upper left"},
        {19, {0, 1}, "only down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dirs[c.tick - 1], c.dir);
    }
}

// A restart beside the saved kelvox.joy: title, then the menu by the stick.
constexpr const char* RESTART_MENU_BY_STICK = R"(wait 20000
key Enter
until-text "Calibrate Joystick"
stick 0 0
wait 3000
stick 0 1
wait 100
stick 0 0
wait 3000
key Enter
until-text "Joystick Calibration"
screen cal_screen.txt
wait 300
key Esc
until-text "Exit The Program"
key Down
key Down
key Down
key Down
wait 300
button 1 down
wait 100
button 1 up
until-tick 3
)";

// Pushed after each pair of ticks, then let go: the eight directions and the centre.
constexpr const char* EIGHT_DIRECTIONS_THEN_CENTRED = R"(stick 1 0
until-tick 5
stick 1 1
until-tick 7
stick 0 1
until-tick 9
stick -1 1
until-tick 11
stick -1 0
until-tick 13
stick -1 -1
until-tick 15
stick 0 -1
until-tick 17
stick 1 -1
until-tick 19
stick 0 0
until-tick 24
close
)";

TEST(JoystickInTheSimulator, SavedCalibrationSteersAfterARestart) {
    simtest::SimOptions first;
    first.script = std::string(CALIBRATE) + "close\n";
    first.words = {"QUIET"};
    const simtest::SimRun calibrated = simtest::run_sim(first);
    ASSERT_EQ(calibrated.status, 0) << calibrated.err;
    const std::string saved = calibrated.file("kelvox.joy");
    ASSERT_EQ(saved, std::string("\x1C\x1C\xCC\xCC"));

    simtest::SimOptions second;
    second.script = std::string(RESTART_MENU_BY_STICK) + EIGHT_DIRECTIONS_THEN_CENTRED;
    second.words = {"QUIET"};
    second.trace = true;
    second.in_dir_of = &calibrated;
    const simtest::SimRun restarted = simtest::run_sim(second);
    // Had the centred stick read as down, the highlight would have run to "Exit The Program".
    ASSERT_EQ(restarted.status, 0) << restarted.err;
    EXPECT_NE(restarted.file("cal_screen.txt").find("Joystick Calibration"), std::string::npos)
        << "one push down moved the highlight from the first line to the second, and no further";
    EXPECT_EQ(restarted.file("kelvox.joy"), saved) << "Esc left the file as it was";

    const auto dirs = directions(restarted.trace_text());
    ASSERT_GE(dirs.size(), 24u);
    struct Case {
        std::size_t tick;
        std::pair<int, int> dir;
        const char* name;
    };
    const Case cases[] = {
        {1, {0, 1}, "centred: the start's course"},
        {3, {0, 1}, "centred: still the start's course"},
        {5, {1, 0}, "right"},
        {7, {1, 1}, "down right"},
        {9, {0, 1}, "down"},
        {11, {-1, 1}, "down left"},
        {13, {-1, 0}, "left"},
        {15, {-1, -1}, "up left"},
        {17, {0, -1}, "up"},
        {19, {1, -1}, "up right"},
        {21, {1, -1}, "let go: the course is kept"},
        {24, {1, -1}, "let go: still kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dirs[c.tick - 1], c.dir);
    }
}

// The stick held at each position in turn, each taken by a press of the first button.
std::string stick_readings(const std::vector<std::string>& positions) {
    std::string script;
    for (const std::string& position : positions)
        script += "stick " + position + "\nwait 300\nbutton 1 down\nwait 200\nbutton 1 up\n";
    return script;
}

// A start with kelvox.joy in joystick mode: title, then the menu at its first line.
constexpr const char* START_IN_JOYSTICK_MODE = "wait 20000\nkey Enter\nuntil-text \"Exit The "
                                               "Program\"\nwait 300\n";
// The thresholds of the calibration above, as kelvox.joy keeps them.
const std::string CALIBRATED_FILE = "\x1C\x1C\xCC\xCC";

TEST(JoystickInTheSimulator, TheKeyboardCanAlwaysLeaveTheMenu) {
    struct Case {
        const char* what;
        std::string joy_file;
        const char* script;   // after the menu's first draw, ending on a screen capture
        const char* expected; // on the captured screen
    };
    const Case cases[] = {
        // DOWN pulled at the TOP prompt: a centred stick would read "down" on every poll.
        {"a file whose vertical thresholds are reversed counts as no calibration",
         std::string("\x1C\xE4\xCC\x24"),
         "key Down\nkey Down\nkey Enter\nwait 2000\nscreen chosen.txt\n", "Top Forty Scores"},
        {"a stick held down does not swallow Enter", CALIBRATED_FILE,
         "stick 0 1\nwait 5000\nkey Enter\nwait 2000\nscreen chosen.txt\n",
         "We hope you have enjoyed this game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simtest::SimOptions options;
        options.words = {"QUIET"};
        options.files["kelvox.joy"] = c.joy_file;
        options.script = std::string(START_IN_JOYSTICK_MODE) + c.script + "close\n";
        const simtest::SimRun run = simtest::run_sim(options);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string shown = run.file("chosen.txt");
        EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
        EXPECT_EQ(run.file("kelvox.joy"), c.joy_file);
    }
}

TEST(JoystickInTheSimulator, ACalibrationPulledTheWrongWayIsRefused) {
    const std::string script = std::string(START_IN_JOYSTICK_MODE) + R"(key Down
wait 300
key Enter
until-text "Joystick Calibration"
)" + stick_readings({"0 1", "0 -1", "-1 0", "1 0", "0 0"}) +
                               R"(wait 1500
screen refused.txt
key Enter
until-text "Exit The Program"
key Down
key Enter
wait 2000
screen chosen.txt
close
)";
    simtest::SimOptions options;
    options.words = {"QUIET"};
    options.files["kelvox.joy"] = CALIBRATED_FILE;
    options.script = script;
    const simtest::SimRun run = simtest::run_sim(options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.file("kelvox.joy"), CALIBRATED_FILE) << "the old calibration is kept";
    EXPECT_NE(
        run.file("refused.txt").find("The stick read out of order: the old calibration is kept"),
        std::string::npos)
        << run.file("refused.txt");
    EXPECT_NE(run.file("chosen.txt").find("Top Forty Scores"), std::string::npos)
        << "the old calibration still leaves the menu to Enter";
}

TEST(JoystickInTheSimulator, NoJoystickWhereTheJoystickIsOnIsToldOnce) {
    constexpr const char* TOLD =
        "kelvox: no joystick: none is connected, so the stick reads centred\n";
    struct Case {
        const char* what;
        const char* before_menu; // script lines before the title ends
        std::size_t times_told;
    };
    const Case cases[] = {
        {"joystick mode with none connected", "", 1},
        {"joystick mode with a stick", "stick 0 0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simtest::SimOptions options;
        options.words = {"QUIET"};
        options.files["kelvox.joy"] = CALIBRATED_FILE;
        options.script = std::string(c.before_menu) + START_IN_JOYSTICK_MODE +
                         "wait 3000\nscreen menu.txt\nclose\n";
        const simtest::SimRun run = simtest::run_sim(options);
        ASSERT_EQ(run.status, 0) << run.err;
        std::size_t told = 0;
        for (std::size_t at = run.err.find(TOLD); at != std::string::npos;
             at = run.err.find(TOLD, at + 1))
            ++told;
        EXPECT_EQ(told, c.times_told) << run.err;
    }
}

} // namespace
