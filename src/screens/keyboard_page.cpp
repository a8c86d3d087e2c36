// The keyboard help page: how the keypad steers the worm and what the Shift keys do.
#include <string>
#include <string_view>

#include "input/waits.h"
#include "platform/textscreen.h"
#include "screens/screens.h"

namespace {

constexpr int PAGE_BACKGROUND = 6; // brown
constexpr int TITLE_COLOUR = 1;    // blue
constexpr int BODY_COLOUR = 14;    // yellow
constexpr int TITLE_COL = 21;
constexpr int TITLE_ROW = 1;

// cputs does not turn a lone line feed into a return to the first column, so both characters are
// written.
constexpr const char* LINE_END = "\r\n";

const char* const TITLE = "How to Use the Keyboard to Play Kelvox";

// Each text with the number of line ends written after it.
struct PageLine {
    // Held as UTF-8, where each frame character takes three bytes; to_cp437 makes it the single
    // byte that fills one screen column.
    std::string_view text;
    // 2 leaves an empty line below the text; 0 leaves the cursor at the end of the last one.
    int line_ends;
};

// The frame is written here as it looks; the console gets its code page 437 bytes.
constexpr PageLine BODY[] = {
    {"        To move your Worm use the numeric keypad with the NUM LOCK ON        ", 2},
    {"                          ╔═══════╦═══════╦═══════╗", 1},
    {"Like so:                  ║  '7'  ║  '8'  ║  '9'  ║", 1},
    {"                          ║  UP   ║  UP   ║  UP   ║", 1},
    {"                          ║ LEFT  ║       ║ RIGHT ║", 1},
    {"                          ╠═══════╬═══════╬═══════╣", 1},
    {"                          ║  '4'  ║       ║  '6'  ║", 1},
    {"                          ║       ║       ║       ║", 1},
    {"                          ║ LEFT  ║       ║ RIGHT ║", 1},
    {"                          ╠═══════╬═══════╬═══════╣", 1},
    {"                          ║  '1'  ║  '2'  ║  '3'  ║", 1},
    {"                          ║ DOWN  ║ DOWN  ║ DOWN  ║", 1},
    {"                          ║ LEFT  ║       ║ RIGHT ║", 1},
    {"                          ╚═══════╩═══════╩═══════╝", 2},
    {"The Right Shift key activates the Forcefield & the Left Shift key is the Pause.", 0},
};

// The double-line box characters and their code page 437 bytes.
struct FrameCharacter {
    std::string_view utf8;
    char cp437;
};

// No sequence here is the start of another, so the order of the entries does not matter.
constexpr FrameCharacter FRAME_CHARACTERS[] = {
    {"╔", '\xC9'}, {"╦", '\xCB'}, {"╗", '\xBB'}, {"╠", '\xCC'}, {"╬", '\xCE'}, {"╣", '\xB9'},
    {"╚", '\xC8'}, {"╩", '\xCA'}, {"╝", '\xBC'}, {"═", '\xCD'}, {"║", '\xBA'},
};

// Walks the text from the front, taking off a whole frame character or a single byte each time: "║
// " goes in as four bytes and comes out as two.
std::string to_cp437(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        bool framed = false;
        for (const FrameCharacter& frame : FRAME_CHARACTERS) {
            if (text.starts_with(frame.utf8)) {
                bytes += frame.cp437;
                text.remove_prefix(frame.utf8.size());
                framed = true;
                break;
            }
        }
        // Right for ASCII, which code page 437 shares. Any other character added to the page needs
        // an entry in the table, or its UTF-8 bytes would be written one by one as separate
        // characters.
        if (!framed) {
            bytes += text.front();
            text.remove_prefix(1);
        }
    }
    return bytes;
}

void write_line_ends(int count) {
    for (int i = 0; i < count; ++i)
        cputs(LINE_END);
}

} // namespace

void show_keyboard_page() {
    // Set before clrscr, which fills the screen with the current background.
    textbackground(PAGE_BACKGROUND);
    clrscr();
    textcolor(TITLE_COLOUR);
    gotoxy(TITLE_COL, TITLE_ROW);
    cputs(TITLE);
    // The title is on row 1, so the body starts on row 3.
    write_line_ends(2);
    textcolor(BODY_COLOUR);
    for (const PageLine& line : BODY) {
        // The converted string lives until the call ends, which is as long as its pointer is used.
        cputs(to_cp437(line.text).c_str());
        write_line_ends(line.line_ends);
    }
    // Holds the page on the screen; returning at once would let the menu redraw over it.
    wait_for_key_or_button();
}
