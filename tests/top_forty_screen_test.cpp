// The Top Forty screen, the place a new score takes and the typing of its name.
#include <cstring>
#include <string>
#include <vector>

#include "base/board.h"
#include "base/globals.h"
#include "files/top_forty.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "screens/top_forty_screen.h"
#include "support/emulated_pc_fixture.h"
#include "support/scratch_dir.h"

namespace {

// Checks the Top Forty screen directly on an emulated PC, without playing a game. A test fills the
// global table and the game's score, schedules keystrokes on the backend's clock, and only then
// calls show_top_forty or enter_top_forty, which takes the keys as that clock moves on. Afterwards
// it compares the table in memory, the text cells and, where saving matters, the file as
// load_top_forty reads it back. The globals are shared by the tests, so the fixture sets them
// afresh before each one.
constexpr std::uint8_t TITLE_ATTR = 0x70;     // black on light grey
constexpr std::uint8_t HEADING_ATTR = 0x4E;   // yellow on red
constexpr std::uint8_t ENTRY_ATTR = 0x1E;     // yellow on blue
constexpr std::uint8_t PROMPT_ATTR = 0x14;    // red on blue
constexpr std::uint8_t NAME_ATTR = 0x14;      // red on blue
constexpr std::uint8_t EDIT_CELL_ATTR = 0x04; // red on black

// A name field nobody has typed in holds 20 bytes of 0xFF, not ordinary spaces. The Space and Tab
// cases below expect the same byte.
const std::string BLANKS(20, '\xFF');
// This is 600 seconds on the emulated clock.
constexpr pc::Nanoseconds TEST_TIME_LIMIT_NS = 600 * 1000 * pc::NS_PER_MS;

// A keystroke is a character code and a keyboard scan code. Keys without a character, such as the
// arrows, have 0 first and are known by the scan code alone.
constexpr pc::Keystroke ENTER{13, 28};
constexpr pc::Keystroke BACKSPACE{8, 14};
constexpr pc::Keystroke TAB{9, 15};
constexpr pc::Keystroke CTRL_J{10, 36};
constexpr pc::Keystroke CTRL_K{11, 37};
constexpr pc::Keystroke CTRL_L{12, 38};
constexpr pc::Keystroke SPACE{32, 57};
constexpr pc::Keystroke LEFT{0, 75};
constexpr pc::Keystroke RIGHT{0, 77};
constexpr pc::Keystroke UP{0, 72};
constexpr pc::Keystroke F1{0, 59};
constexpr pc::Keystroke DELETE{0, 83};

// The scan code is left at 0, so these keys count by their character only.
pc::Keystroke letter(char ch) {
    return pc::Keystroke{std::uint8_t(ch), 0};
}

// The copy into a string makes EXPECT_EQ compare the text and not addresses. It reads up to the
// first zero byte, which set_entry provides.
std::string name_of(int entry) {
    return top_names[entry];
}

class TopFortyScreen : public test::EmulatedPcTest {
  protected:
    void SetUp() override {
        // The base class sets up first, since the time limit below is scheduled on its backend.
        EmulatedPcTest::SetUp();
        program_flags = {};
        // The score and level of an earlier test would otherwise still be there.
        game = GameState{};
        for (int i = 0; i < TOP_ENTRIES; ++i)
            set_entry(i, "Vacant", 0, 1000);
        // A screen left waiting for keys that never come ends the test instead of hanging it.
        backend.at(TEST_TIME_LIMIT_NS, [] { throw pc::ProgramExit{124}; });
    }

    static void set_entry(int i, const std::string& name, int level, std::uint32_t score) {
        // strncpy adds no terminator when the name takes up all TOP_NAME_LENGTH characters, as
        // "ABCDEFGHIJKLMNOPQRST" does; the zeros laid down first end it.
        std::memset(top_names[i], 0, sizeof top_names[i]);
        std::strncpy(top_names[i], name.c_str(), TOP_NAME_LENGTH);
        top_levels[i] = std::int16_t(level);
        top_scores[i] = score;
    }

    // One key a millisecond from now on, as a player types.
    void type(const std::vector<pc::Keystroke>& keys) {
        // This only schedules the keys, so it has to come before the call that reads them. Three
        // keys arrive 1, 2 and 3 ms from now.
        pc::Nanoseconds at = pc::now_ns();
        for (const pc::Keystroke key : keys) {
            at += pc::NS_PER_MS;
            // The key is captured by value because the list may be gone by the time the clock gets
            // there.
            backend.at(at, [key] { pc::keyboard_push(key); });
        }
    }

    ScratchDir scratch;
};

TEST_F(TopFortyScreen, TableStandsInItsRowsAndColumns) {
    // The widest values fill their columns: 7 digits of score, 3 of level and 20 letters of name.
    set_entry(0, "ABCDEFGHIJKLMNOPQRST", 999, 9999999);
    // The literal is split because "A" is a hex digit, and "\xFFA" would be read as one escape too
    // large for a char.
    set_entry(12,
              "\xFF"
              "Ann\xFF",
              42, 12345);
    // Entries 0 to 19 go down the left half from row 5 and 20 to 39 down the right, so entry 39
    // lands on row 24 as number 40.
    set_entry(39, "Last", -5, 0);
    show_top_forty(0);

    const std::string blank_row(80, ' ');
    EXPECT_EQ(pc::text_row(1), blank_row);
    EXPECT_EQ(pc::text_row(2),
              "                  Kelvox's All Time Greatest Top Forty Scores                   ");
    EXPECT_EQ(pc::text_row(3), blank_row);
    EXPECT_EQ(pc::text_row(4),
              "        SCORE LVL  PLAYER'S NAME                SCORE LVL  PLAYER'S NAME        ");
    EXPECT_EQ(pc::text_row(5),
              "   1- 9999999 999  ABCDEFGHIJKLMNOPQRST   21-    1000   0  Vacant               ");
    EXPECT_EQ(pc::text_row(17), "  13-   12345  42  \xFF"
                                "Ann\xFF                  33-    1000   0  Vacant               ");
    EXPECT_EQ(pc::text_row(24),
              "  20-    1000   0  Vacant                 40-       0  -5  Last                 ");
    EXPECT_EQ(pc::text_row(25), blank_row) << "no prompt was asked for";

    for (int col = 1; col <= 80; ++col) {
        SCOPED_TRACE("column " + std::to_string(col));
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(pc::text_cell(col, row).attr, TITLE_ATTR);
        EXPECT_EQ(pc::text_cell(col, 4).attr, HEADING_ATTR);
        // Only the background, the high four bits, is compared, since a blank cell shows no
        // foreground.
        EXPECT_EQ(pc::text_cell(col, 25).attr >> 4, 1) << "blue below the table";
    }
    // Columns 3 to 39 run from the first digit of the entry's number to the last letter of a full
    // name.
    for (int col = 3; col <= 39; ++col)
        EXPECT_EQ(pc::text_cell(col, 5).attr, ENTRY_ATTR) << col;
    // The right half is shifted by 40 columns, and "Last" ends at column 63.
    for (int col = 43; col <= 63; ++col)
        EXPECT_EQ(pc::text_cell(col, 24).attr, ENTRY_ATTR) << col;
    EXPECT_EQ(pc::text_cell(1, 5).attr >> 4, 1);
    EXPECT_FALSE(pc::cursor_visible());
}

TEST_F(TopFortyScreen, PromptWaitsForAKey) {
    // The key arrives after 1 ms, well inside the first second, and has to wait in the buffer
    // until that second is over.
    type({letter('x')});
    show_top_forty(1);
    const std::string row = pc::text_row(25);
    // The string counts from 0, so offset 26 is column 27, and the 27 letters end at column 53.
    EXPECT_EQ(row.substr(26, 27), "Press Any Key when Finished");
    EXPECT_EQ(row.substr(0, 26), std::string(26, ' '));
    EXPECT_EQ(pc::text_cell(27, 25).attr, PROMPT_ATTR);
    EXPECT_EQ(pc::text_cell(53, 25).attr, PROMPT_ATTR);
    EXPECT_EQ(pc::keyboard_buffered(), 0) << "the key was taken";
    EXPECT_GE(pc::now_ns(), 1000 * pc::NS_PER_MS) << "a second passes before any key counts";
}

TEST_F(TopFortyScreen, NewScoreTakesItsPlaceAndMovesTheRestDown) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> scores; // entry i; the table's names are "Old" and i
        std::uint32_t score;
        int place; // -1: none
    };
    std::vector<std::uint32_t> falling;
    // The scores fall from 10000 to 6100 in steps of 100, so each entry has its own.
    for (int i = 0; i < TOP_ENTRIES; ++i)
        falling.push_back(std::uint32_t(10000 - 100 * i));
    const std::vector<std::uint32_t> vacant(TOP_ENTRIES, 1000);
    const std::vector<std::uint32_t> empty(TOP_ENTRIES, 0);
    // A score has to be higher than an entry to take its place. 9500 ties with entry 5 and beats
    // the 9400 of entry 6, so it goes to 6. The 4000000000 does not fit a signed 32-bit number and
    // would look negative if compared as one.
    const Case cases[] = {
        {"equal to every vacant entry", vacant, 1000, -1},
        {"below every vacant entry", vacant, 999, -1},
        {"just above the vacant entries", vacant, 1001, 0},
        {"equal to entry 5, above entry 6", falling, falling[5], 6},
        {"above entry 39, equal to entry 38", falling, falling[38], 39},
        {"above entry 39 only", falling, falling[39] + 1, 39},
        {"above everything", falling, 4000000000u, 0},
        {"a score of 0 on an empty table", empty, 0, -1},
        {"a score of 1 on an empty table", empty, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("kelvox.t40");
        // The table drawn by the case before would otherwise fail the check that nothing is shown.
        pc::reset_text_screen();
        // The level equals the entry's number, so a level that fails to move along with its name
        // is noticed.
        for (int i = 0; i < TOP_ENTRIES; ++i)
            set_entry(i, "Old" + std::to_string(i), i, c.scores[i]);
        game.score = c.score;
        game.level = 77;
        // Enter is scheduled only if a name will be asked for; an unread one would be left for the
        // next case.
        if (c.place >= 0)
            type({ENTER});

        enter_top_forty();

        if (c.place < 0) {
            for (int i = 0; i < TOP_ENTRIES; ++i) {
                EXPECT_EQ(name_of(i), "Old" + std::to_string(i));
                EXPECT_EQ(top_scores[i], c.scores[i]);
            }
            EXPECT_FALSE(std::filesystem::exists("kelvox.t40")) << "nothing is saved";
            EXPECT_EQ(pc::text_row(2), std::string(80, ' ')) << "nothing is shown";
            continue;
        }
        for (int i = 0; i < TOP_ENTRIES; ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            if (i == c.place) {
                EXPECT_EQ(name_of(i), BLANKS);
                EXPECT_EQ(top_levels[i], 77);
                EXPECT_EQ(top_scores[i], c.score);
            } else {
                // Entries above the new one keep their number and those below come from one higher
                // up. With place 6, entry 7 holds "Old6", and "Old39" is gone.
                const int old = i < c.place ? i : i - 1;
                EXPECT_EQ(name_of(i), "Old" + std::to_string(old));
                EXPECT_EQ(top_levels[i], old);
                EXPECT_EQ(top_scores[i], c.scores[old]);
            }
        }
        EXPECT_EQ(read_bytes("kelvox.t40").size(), 1200u);
    }
}

TEST_F(TopFortyScreen, NameEntryKeys) {
    struct Case {
        const char* what;
        std::vector<pc::Keystroke> keys; // Enter follows
        std::string name;
        int pos; // the edit position when Enter is pressed
    };
    // Fills the name up to 20 bytes with 0xFF. The start may have at most 20 characters, or substr
    // throws.
    const auto name = [](const std::string& start) { return start + BLANKS.substr(start.size()); };
    std::vector<pc::Keystroke> twenty_one;
    for (char ch = 'a'; ch <= 'u'; ++ch)
        twenty_one.push_back(letter(ch));
    // Nineteen letters bring the edit position to 19, the last one, where both Right keys must
    // leave it and the 20th character blank.
    std::vector<pc::Keystroke> nineteen_then_right(twenty_one.begin(), twenty_one.begin() + 19);
    nineteen_then_right.insert(nineteen_then_right.end(), {RIGHT, RIGHT});
    // The position runs from 0 to 19 and stops at either end. In "Right twice between letters" it
    // goes 1, 2, 3 and then 4 after "B". Left moves back and leaves the letter, while Backspace
    // blanks it. Up, F1 and Delete change nothing.
    const Case cases[] = {
        {"Enter at once", {}, BLANKS, 0},
        {"letters", {letter('K'), letter('i'), letter('m')}, name("Kim"), 3},
        {"Right twice between letters",
         {letter('A'), RIGHT, RIGHT, letter('B')},
         name("A\xFF\xFF"
              "B"),
         4},
        {"Backspace at 0", {BACKSPACE, letter('X')}, name("X"), 1},
        {"Backspace after letters",
         {letter('A'), letter('B'), BACKSPACE, letter('C')},
         name("AC"),
         2},
        {"Backspace blanks the typed letter", {letter('A'), letter('B'), BACKSPACE}, name("A"), 1},
        {"Left at 0", {LEFT, letter('Q')}, name("Q"), 1},
        {"Left then overtype", {letter('A'), letter('B'), LEFT, letter('Z')}, name("AZ"), 2},
        {"Space",
         {letter('A'), SPACE, letter('B')},
         name("A\xFF"
              "B"),
         3},
        {"Tab",
         {letter('A'), TAB, letter('B')},
         name("A\xFF"
              "B"),
         3},
        {"Ctrl-J, Ctrl-K, Ctrl-L",
         {CTRL_J, CTRL_K, CTRL_L, letter('B')},
         name("\xFF\xFF\xFF"
              "B"),
         4},
        {"Up, F1 and Delete", {letter('A'), UP, F1, DELETE, letter('B')}, name("AB"), 2},
        {"a 21st character replaces the 20th", twenty_one, "abcdefghijklmnopqrsu", 19},
        {"Right at 19", nineteen_then_right, "abcdefghijklmnopqrs\xFF", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("kelvox.t40"); // the last case's name would be merged in
        for (int i = 0; i < TOP_ENTRIES; ++i)
            set_entry(i, "Vacant", 0, 1000);
        // 5000 beats each vacant 1000, so the name is typed at entry 0, on row 5.
        game.score = 5000;
        std::vector<pc::Keystroke> keys = c.keys;
        keys.push_back(ENTER);
        type(keys);

        enter_top_forty();

        EXPECT_EQ(name_of(0), c.name);
        // The field on row 5 from column 20: red on blue, the edit position red on black.
        const std::string row = pc::text_row(5);
        // Offset 19 in the string is column 20, where the name field begins.
        EXPECT_EQ(row.substr(19, 20), c.name);
        for (int i = 0; i < TOP_NAME_LENGTH; ++i)
            EXPECT_EQ(pc::text_cell(20 + i, 5).attr, i == c.pos ? EDIT_CELL_ATTR : NAME_ATTR)
                << "cell " << i;

        // Memory is wiped so that the checks below can pass only on what load_top_forty finds in
        // the file.
        for (int i = 0; i < TOP_ENTRIES; ++i)
            set_entry(i, "", 0, 0);
        load_top_forty();
        EXPECT_EQ(name_of(0), c.name) << "saved and read back whole";
        EXPECT_EQ(top_scores[0], 5000u);
        // A name saved with too few or too many bytes would shift the entries behind it.
        EXPECT_EQ(name_of(1), "Vacant") << "the entries after it stay in step";
        EXPECT_EQ(top_scores[39], 1000u);
    }
}

TEST_F(TopFortyScreen, NameEntryInTheRightColumn) {
    for (int i = 0; i < TOP_ENTRIES; ++i)
        set_entry(i, "Old", 0, std::uint32_t(4000 - 100 * i));
    // Entry 22 has 1800, so 1750 goes to entry 23: the right half, row 8, with the name from
    // column 60.
    game.score = 1750; // above entry 23's 1700
    type({letter('Z'), ENTER});
    enter_top_forty();
    EXPECT_EQ(name_of(23), "Z" + BLANKS.substr(1));
    EXPECT_EQ(pc::text_row(8).substr(59, 20), "Z" + BLANKS.substr(1));
    // After one letter the edit position is 1, which is column 61.
    EXPECT_EQ(pc::text_cell(61, 8).attr, EDIT_CELL_ATTR);
}

TEST_F(TopFortyScreen, EndingTheProgramMidNameSavesTheNameSoFar) {
    game.score = 5000;
    type({letter('B'), letter('o')});
    // The two letters arrive after 1 and 2 ms and no Enter follows, so the exit strikes while the
    // name is still being typed.
    backend.at(pc::now_ns() + 100 * pc::NS_PER_MS, [] { throw pc::ProgramExit{0}; });

    // The exit has to pass on through enter_top_forty, with the name saved on the way out and not
    // swallowed there.
    EXPECT_THROW(enter_top_forty(), pc::ProgramExit);

    // The entries are cleared so that "Bo" can come only from the saved file.
    for (int i = 0; i < TOP_ENTRIES; ++i)
        set_entry(i, "", 0, 0);
    load_top_forty();
    EXPECT_EQ(name_of(0), "Bo" + BLANKS.substr(2));
    EXPECT_EQ(top_scores[0], 5000u);
}

} // namespace
