// Scripts and recordings as untrusted input: a recording's captures stay in the current folder
// under numbered names, and faulty bytes reach the terminal escaped and cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/script.h"
#include "support/sim_runner.h"

namespace {

const std::string RECORDING = "# kelvox 9.9: a recording of every input the emulated PC received\n"
                              "shift-state 32\nat 20000000000\n";

TEST(UntrustedScript, RecordingCapturesGoOnlyToNumberedNamesHere) {
    const std::string outside_png =
        (std::filesystem::temp_directory_path() / "kelvox-outside-shot.png").string();
    std::filesystem::remove(outside_png);
    struct CaptureCase {
        std::string lines;
        int status;
        const char* written; // beside the run's folder ("../"), or in it; nullptr: nothing
    };
    const CaptureCase cases[] = {
        {RECORDING + "shot ../x.png\nclose\n", 125, nullptr},
        {RECORDING + "shot " + outside_png + "\nclose\n", 125, nullptr},
        {RECORDING + "screen ../kelvox-001.txt\nclose\n", 125, nullptr},
        {RECORDING + "shot kelvox-01.png\nclose\n", 125, nullptr},
        {RECORDING + "shot kelvox-001.png.sh\nclose\n", 125, nullptr},
        {RECORDING + "shot kelvox-007.png\nclose\n", 125, nullptr},
        {RECORDING + "shot kelvox-001.png\nscreen kelvox-002.txt\nclose\n", 0, "kelvox-001.png"},
        // A script of the user's own (no recording's title) names its files where it likes.
        {"wait 20000\nshot ../x.png\nclose\n", 0, "../x.png"},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.lines);
        // A link planted at a numbered name leads outside; the recording does not follow it.
        simtest::SimRun run = simtest::run_sim(
            {.script = c.lines, .max_seconds = 60, .links = {{"kelvox-007.png", outside_png}}});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_FALSE(std::filesystem::exists(run.dir().parent_path() / "x.png") &&
                     c.written == nullptr);
        EXPECT_FALSE(std::filesystem::exists(outside_png));
        if (c.written != nullptr) {
            EXPECT_TRUE(std::filesystem::exists(run.dir() / c.written)) << c.written;
        }
        if (c.status != 0) {
            EXPECT_TRUE(run.err.find("kelvox-NNN.png") != std::string::npos ||
                        run.err.find("symbolic link") != std::string::npos)
                << run.err;
        }
    }
}

bool shows_no_control_character(const std::string& text) {
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte < ' ' && ch != '\n') || byte >= 0x7F)
            return false;
    }
    return true;
}

TEST(UntrustedScript, FaultyBytesReachTheTerminalEscapedAndCut) {
    struct EscapeCase {
        std::string script;
        const char* shown; // a piece of the error line
    };
    const EscapeCase cases[] = {
        {"\x1b]0;owned\x07 5\n", "unknown command \\x1b]0;owned\\x07"},
        {"key \x1b[2J\n", "no key is named \\x1b[2J"},
        {"type \x9b"
         "31m\n",
         "\\x9b"},
        {"wait " + std::string(3000, '7') + "x\n", "not a whole number: 777"},
        {"wait " + std::string(1 << 20, '9') + "\n", "longer than 4096 bytes"},
        {std::string(5000, '\0'), "longer than 4096 bytes: \\x00\\x00"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.shown);
        simtest::SimRun run = simtest::run_sim({.script = c.script});
        EXPECT_EQ(run.status, 125);
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        EXPECT_TRUE(shows_no_control_character(run.err)) << run.err;
        EXPECT_EQ(simtest::split_lines(run.err).size(), 1u);
        EXPECT_LE(run.err.size(),
                  std::string("kelvox-sim: \n").size() + pc::MAX_SCRIPT_ERROR_CHARS);
    }
}

} // namespace
