// The host's options: a word beginning with '-' is never one of the game's own words.
#include <cstdio>

#include "platform/process.h"

namespace {

constexpr const char* VERSION = KELVOX_VERSION;

constexpr const char* USAGE = "usage: kelvox [--record FILE | --replay FILE] [EGA | CGA] [QUIET]\n"
                              "       kelvox --help | --version\n";

constexpr const char* HELP =
    "\n"
    "A worm crosses a board leaving a deadly trail while objects grow around it.\n"
    "\n"
    "Words (in any case):\n"
    "  EGA         play on the EGA's 16 colours (the default when both are there)\n"
    "  CGA         play on the CGA's two colours\n"
    "  QUIET       play without sound\n"
    "\n"
    "Options:\n"
    "  --help      show this help and end\n"
    "  --version   show the version and end\n"
    "  --record FILE\n"
    "              play, and write every input the game receives into FILE\n"
    "  --replay FILE\n"
    "              show the recording FILE in the window (Esc ends it); kelvox-sim\n"
    "              --script FILE -- WORDS replays it without a window\n"
    "\n"
    "Keys:\n"
    "  keypad or main-keyboard digits   steer: 8 up, 2 down, 4 left, 6 right,\n"
    "                                   7 9 1 3 the diagonals\n"
    "  Right Shift                      spend a forcefield; in the menu, choose\n"
    "  Left Shift                       pause (once after each level descended)\n"
    "  Ctrl and Alt together            end the game\n"
    "  Up, Down, Enter                  move the menu's highlight and choose\n"
    "  Alt+Enter or F11                 toggle full screen\n"
    "  F12                              write a screenshot kelvox-NNN.png\n"
    "\n"
    "Files:\n"
    "  kelvox.t40, kelvox.joy and the screenshots are kept in the current folder when\n"
    "  it holds the shape file (kelvox.ega or kelvox.cga); otherwise the shape files\n"
    "  are read from the installed data folder and the other files are kept in\n"
    "  $XDG_DATA_HOME/kelvox (by default ~/.local/share/kelvox).\n"
    "\n"
    "Exit status: after the closing screen, its key's first code (0 for an extended\n"
    "key) or 1 for the button; before it, 1 without a display or adapter, 2 for a\n"
    "usage error, 3 without a shape file.\n";

} // namespace

std::optional<int> kelvox_command_line(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (word == "--help") {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return pc::EXIT_DONE;
        }
        if (word == "--version") {
            std::printf("kelvox %s\n", VERSION);
            return pc::EXIT_DONE;
        }
    }
    for (const std::string& word : words) {
        if (word.starts_with('-')) {
            std::fprintf(stderr, "kelvox: unknown option %s\n%s", word.c_str(), USAGE);
            return pc::EXIT_USAGE;
        }
    }
    return std::nullopt;
}
