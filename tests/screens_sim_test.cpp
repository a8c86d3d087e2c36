#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_runner.h"

using namespace simtest;

namespace {

// From the title through the instructions and the keyboard page to the closing screen, with a
// dump of every text screen on the way.
const char* const TOUR = R"(wait 8000
key Space
wait 500
screen menu.txt
key Enter
wait 1500
key Space
wait 1500
key Space
wait 1500
key Space
wait 1500
screen back.txt
key Down
wait 100
key Enter
wait 1500
screen keyboard.txt
key Space
wait 1500
key Down
wait 100
key Down
wait 100
key Down
wait 100
key Down
wait 100
key Down
wait 100
key Down
wait 100
key Enter
wait 1500
screen closing.txt
key Space
wait 1500
close
)";

std::string row(const SimRun& run, const std::string& file, int row_number) {
    const std::vector<std::string> rows = split_lines(run.file(file));
    if (row_number < 1 || std::size_t(row_number) > rows.size())
        return "";
    std::string text = rows[std::size_t(row_number - 1)];
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

class ScreensTour : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(BothAdapters, ScreensTour, ::testing::Values("EGA", "CGA"));

TEST_P(ScreensTour, TitleInstructionsKeyboardPageAndClosingScreen) {
    SimOptions options;
    options.script = TOUR;
    options.words = {GetParam(), "QUIET"};
    const SimRun run = run_sim(options);
    // The program's status is the code of the key that closed the closing screen.
    ASSERT_EQ(run.status, ' ') << run.err;
    // A key after the title brings the menu; the title's own key did not choose a line.
    EXPECT_EQ(row(run, "menu.txt", 11).find("Display Instructions"), 29u);
    // Every instructions page turned, back in the menu with the first line still chosen.
    EXPECT_EQ(row(run, "back.txt", 11).find("Display Instructions"), 29u);
    EXPECT_EQ(row(run, "keyboard.txt", 1),
              "                    How to Use the Keyboard to Play Kelvox");
    EXPECT_EQ(row(run, "keyboard.txt", 17), "                          ╚═══════╩═══════╩═══════╝");
    EXPECT_EQ(row(run, "closing.txt", 1), "We hope you have enjoyed this game");
    EXPECT_EQ(row(run, "closing.txt", 2), "");
    EXPECT_EQ(row(run, "closing.txt", 9), "                    12 Pixel Lane, Unit 404");
    EXPECT_EQ(row(run, "closing.txt", 19), "  Happy worming, and mind the Barren Areas!");
    EXPECT_EQ(row(run, "closing.txt", 20), "");
}

} // namespace
