// The closing screen: a thank-you and the distribution notice, left on the screen at the end.
#include "input/waits.h"
#include "platform/textscreen.h"
#include "screens/screens.h"

namespace {

constexpr int NOTICE_BACKGROUND = 0; // black
constexpr int NOTICE_COLOUR = 9;     // light blue

constexpr const char* LINE_END = "\r\n";

// Written in whatever colours the menu left, so it shows in those of the exit line.
const char* const THANK_YOU = "We hope you have enjoyed this game";

// One line a row; a new paragraph starts with two spaces; no line is wider than 78 columns.
const char* const NOTICE[] = {
    "  Kelvox is passed on from player to player. You may have found it on the",
    "Kelvox board, on a friend's disk or in a club library: wherever it came from,",
    "the game itself is free, and nobody may ask you to pay for it.",
    "  We hope it brings you many happy hours. Keep that worm moving!",
    "  If you like Kelvox, tell Professor Wiggly Q. Wormwood, our chief wriggler,",
    "care of The Kelvox Team, by post:",
    "                    12 Pixel Lane, Unit 404",
    "                    Upper Wormsby, KV 01987",
    "                    Attention: Kelvox Fan Mail",
    "  If you do not like the game, no harm done: simply erase it from your disk.",
    "  The Kelvox Team keeps all rights to Kelvox, its pictures and its texts. You",
    "may nevertheless copy the program and its data files freely and give them to",
    "anyone, as long as nothing is charged for the copying and they are passed on",
    "whole and unchanged.",
    "  Suggestions for a better Kelvox are most welcome: write to the address above",
    "or leave a message for the team on the Kelvox board, our online service.",
    "  Happy worming, and mind the Barren Areas!",
};

} // namespace

int show_closing_screen() {
    cputs(THANK_YOU);
    cputs(LINE_END);
    cputs(LINE_END);
    textbackground(NOTICE_BACKGROUND);
    textcolor(NOTICE_COLOUR);
    for (const char* line : NOTICE) {
        cputs(line);
        cputs(LINE_END);
    }
    cputs(LINE_END);
    cputs(LINE_END);
    return wait_for_key_or_button();
}
