// The joystick end to end in the simulator: a calibration from the menu, then a game steered by it.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim_runner.h"

namespace {

// Title, menu to joystick mode and the calibration line, the five readings, then a game.
constexpr const char* CALIBRATE_AND_PLAY = R"(wait 20000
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
key Down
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
    const std::string script = std::string(CALIBRATE_AND_PLAY) + "until-tick 3\n"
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
    // Counts 10 and 500 at the ends, 255 centred: thresholds 61 and 438, stored as low bytes.
    EXPECT_EQ(run.file("kelvox.joy"), std::string("\x3D\x3D\xB6\xB6"));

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

} // namespace
