// The Top Forty on the text screen, the place search for a new score and the typing of its name.
#include "screens/top_forty_screen.h"

#include <algorithm>
#include <string>

#include "base/board.h"
#include "base/keys.h"
#include "files/top_forty.h"
#include "input/waits.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/textscreen.h"
#include "screens/text_cursor.h"

namespace {

constexpr char BLANK_ROW[] = "                                                                "
                             "                ";
constexpr char TITLE_ROW[] =
    "                  Kelvox's All Time Greatest Top Forty Scores                   ";
constexpr char HEADING_ROW[] =
    "        SCORE LVL  PLAYER'S NAME                SCORE LVL  PLAYER'S NAME        ";
constexpr char BLANK_NAME_FIELD[] = "                    ";
constexpr char PROMPT[] = "Press Any Key when Finished";
static_assert(sizeof BLANK_ROW == 81 && sizeof TITLE_ROW == 81 && sizeof HEADING_ROW == 81);
static_assert(sizeof BLANK_NAME_FIELD == TOP_NAME_LENGTH + 1);
// A new entry's name before anything is typed: every cell a NAME_BLANK.
const std::string BLANK_NAME(TOP_NAME_LENGTH, char(NAME_BLANK));
constexpr int PROMPT_COLUMN = 27;
constexpr int PROMPT_ROW = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr char NOT_SAVED[] = "Your name could not be saved to kelvox.t40: ";

constexpr int ENTRIES_PER_COLUMN = 20;
constexpr int FIRST_ENTRY_ROW = 5;
constexpr int LEFT_ENTRY_COLUMN = 3;
constexpr int RIGHT_ENTRY_COLUMN = 43;
// Place, score and level take 17 columns before the name.
constexpr int NAME_OFFSET = 17;

// An extended key reads as 0 and then its scan code; the two make one code.
constexpr int EXTENDED_KEY_BASE = 300;
constexpr int KEY_LEFT = EXTENDED_KEY_BASE + SCAN_LEFT;
constexpr int KEY_RIGHT = EXTENDED_KEY_BASE + SCAN_RIGHT;

int entry_column(int entry) {
    return entry < ENTRIES_PER_COLUMN ? LEFT_ENTRY_COLUMN : RIGHT_ENTRY_COLUMN;
}
int entry_row(int entry) {
    return entry % ENTRIES_PER_COLUMN + FIRST_ENTRY_ROW;
}

// Tab, line feed, vertical tab, form feed: a stored name must hold no whitespace.
bool is_other_whitespace(int key) {
    return key >= 9 && key <= 12;
}

int read_key() {
    const int key = getch();
    return key == 0 ? EXTENDED_KEY_BASE + getch() : key;
}

void move_left(int& pos) {
    if (pos > 0)
        --pos;
}
void move_right(int& pos) {
    if (pos < TOP_NAME_LENGTH - 1)
        ++pos;
}

void handle_name_key(char* name, int& pos, int key) {
    if (key == KEY_BACKSPACE) {
        move_left(pos);
        name[pos] = char(NAME_BLANK);
    } else if (key == KEY_LEFT) {
        move_left(pos);
    } else if (key == KEY_RIGHT) {
        move_right(pos);
    } else if (key >= EXTENDED_KEY_BASE) {
        // Function keys, Up, Down and the like would store a stray letter: ignored.
    } else if (key == KEY_SPACE || is_other_whitespace(key)) {
        name[pos] = char(NAME_BLANK);
        move_right(pos);
    } else {
        name[pos] = char(key & 0xFF);
        move_right(pos);
    }
}

// A name the file did not take is told on the prompt's row, and stays until a key or the button.
void tell_name_not_saved() {
    std::string line = NOT_SAVED + top_forty_save_failure();
    line.resize(std::min<std::size_t>(line.size(), SCREEN_COLUMNS));
    textcolor(RED);
    textbackground(BLUE);
    gotoxy(1 + (SCREEN_COLUMNS - int(line.size())) / 2, PROMPT_ROW);
    cputs(line.c_str());
    wait_for_key_or_button();
}

// The table as the save left it, when other copies of the game had saved to it meanwhile: the new
// name in red at its place there, if it kept one.
void show_saved_table(int place, bool saved) {
    show_top_forty(0);
    if (place < TOP_ENTRIES) {
        textcolor(RED);
        gotoxy(entry_column(place) + NAME_OFFSET, entry_row(place));
        cputs(top_names[place]);
    }
    if (saved) {
        textcolor(RED);
        gotoxy(PROMPT_COLUMN, PROMPT_ROW);
        cputs(PROMPT);
        wait_for_key_or_button();
    }
}

} // namespace

void show_top_forty(int with_prompt) {
    restorecrtmode();
    hide_text_cursor();
    textbackground(BLUE);
    clrscr();
    textbackground(LIGHTGRAY);
    textcolor(BLACK);
    const char* const banner[] = {BLANK_ROW, TITLE_ROW, BLANK_ROW};
    for (int row = 1; row <= 3; ++row) {
        gotoxy(1, row);
        cputs(banner[row - 1]);
    }
    textbackground(RED);
    textcolor(YELLOW);
    gotoxy(1, 4);
    cputs(HEADING_ROW);
    textbackground(BLUE);
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        gotoxy(entry_column(i), entry_row(i));
        cprintf("%2d- %7lu %3d  ", i + 1, static_cast<unsigned long>(top_scores[i]),
                int(top_levels[i]));
        cputs(top_names[i]);
    }
    if (with_prompt) {
        textcolor(RED);
        gotoxy(PROMPT_COLUMN, PROMPT_ROW);
        cputs(PROMPT);
        wait_for_key_or_button();
    }
}

void edit_top_name(int entry) {
    char* const name = top_names[entry];
    const int col = entry_column(entry) + NAME_OFFSET;
    const int row = entry_row(entry);
    textcolor(RED);
    textbackground(BLUE);
    gotoxy(col, row);
    cputs(BLANK_NAME_FIELD);
    int pos = 0;
    int key = KEY_BACKSPACE; // at the first cell it only blanks that cell
    for (;;) {
        handle_name_key(name, pos, key);
        gotoxy(col, row);
        textbackground(BLUE);
        cputs(name);
        // The black cell is the only mark of the edit position; the cursor stays hidden.
        textbackground(BLACK);
        gotoxy(col + pos, row);
        const char at_pos[] = {name[pos], '\0'};
        cputs(at_pos);
        key = read_key();
        if (key == KEY_ENTER)
            return;
    }
}

void enter_top_forty() {
    refresh_top_forty(); // with the entries other copies of the game have saved since the start
    int place = insert_top_forty_entry(game.score, game.level, BLANK_NAME.c_str());
    if (place == TOP_ENTRIES)
        return;
    try {
        show_top_forty(0);
        edit_top_name(place);
    } catch (const pc::ProgramExit&) {
        // Closing the window mid-name keeps the place with the name as typed so far.
        save_top_forty(place);
        throw;
    }
    const std::string shown = top_forty_entries_bytes();
    const bool saved = save_top_forty(place);
    if (top_forty_entries_bytes() != shown)
        show_saved_table(place, saved);
    if (!saved)
        tell_name_not_saved();
}
