/*
 * Runs the keyboard help page on a simulated EGA machine and checks its text, frame characters,
 * colours and closing rules. The page call blocks until it is closed, so a test first schedules
 * its key or shift events, and the fixture also schedules a snapshot of the text screen for the
 * moment of the key press. The tests then compare that snapshot after the call has returned.
 * Snapshots are indexed from 0, whereas screen rows and columns count from 1, hence the many
 * subtractions of one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "screens/screens.h"
#include "support/screen_pc.h"

using namespace screentest;

namespace {

// The high hex digit of an attribute is the background and the low one the foreground: 0x61 is
// background 6 with foreground 1.
constexpr std::uint8_t TITLE_ATTR = 0x61; // blue on brown
constexpr std::uint8_t BODY_ATTR = 0x6E;  // yellow on brown

// Rows from the top of the screen, in UTF-8. Rows below the last entry are expected to be blank.
const char* const EXPECTED_SCREEN[] = {
    "                    How to Use the Keyboard to Play Kelvox",
    "",
    "        To move your Worm use the numeric keypad with the NUM LOCK ON",
    "",
    "                          ╔═══════╦═══════╦═══════╗",
    "Like so:                  ║  '7'  ║  '8'  ║  '9'  ║",
    "                          ║  UP   ║  UP   ║  UP   ║",
    "                          ║ LEFT  ║       ║ RIGHT ║",
    "                          ╠═══════╬═══════╬═══════╣",
    "                          ║  '4'  ║       ║  '6'  ║",
    "                          ║       ║       ║       ║",
    "                          ║ LEFT  ║       ║ RIGHT ║",
    "                          ╠═══════╬═══════╬═══════╣",
    "                          ║  '1'  ║  '2'  ║  '3'  ║",
    "                          ║ DOWN  ║ DOWN  ║ DOWN  ║",
    "                          ║ LEFT  ║       ║ RIGHT ║",
    "                          ╚═══════╩═══════╩═══════╝",
    "",
    "The Right Shift key activates the Forcefield & the Left Shift key is the Pause.",
};

// Padding is cut from both the captured and the expected rows, so they compare equal whatever
// blanks end them. A row of blanks becomes an empty string.
std::string rtrim(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Three views of the same screen: rows for comparing readable text, raw for looking up a byte by
// column, and attrs for the colours.
struct PageCapture {
    std::vector<std::string> rows; // UTF-8, without trailing spaces
    std::vector<std::string> raw;  // code page 437, 80 bytes each
    std::vector<std::vector<std::uint8_t>> attrs;
};

PageCapture capture_text() {
    PageCapture capture;
    const std::string screen = pc::text_screen_utf8();
    // A newline at the very end adds no extra row, because start then equals the size and the loop
    // stops. Without a final newline, end is npos and substr takes the rest of the text.
    for (std::size_t start = 0; start < screen.size();) {
        const std::size_t end = screen.find('\n', start);
        capture.rows.push_back(rtrim(screen.substr(start, end - start)));
        start = end == std::string::npos ? screen.size() : end + 1;
    }
    for (int row = 1; row <= pc::TEXT_ROWS; ++row) {
        capture.raw.push_back(pc::text_row(row));
        std::vector<std::uint8_t> attrs;
        for (int col = 1; col <= pc::TEXT_COLS; ++col)
            attrs.push_back(pc::text_cell(col, row).attr);
        capture.attrs.push_back(attrs);
    }
    return capture;
}

class KeyboardPage : public ::testing::Test {
  protected:
    ScreenPc machine{pc::Adapter::EGA};
    PageCapture shown;
    // Everything is scheduled before the page is called, since control comes back only after the
    // page has closed and the snapshot has been taken.
    void show_until_key_at(std::uint64_t key_ms) {
        machine.at_ms(key_ms, [&] { shown = capture_text(); });
        machine.key_at_ms(key_ms, 'q');
        show_keyboard_page();
    }
};

TEST_F(KeyboardPage, ShowsTheKeypadAndShiftKeysRowByRow) {
    show_until_key_at(3000);
    ASSERT_EQ(shown.rows.size(), std::size_t(pc::TEXT_ROWS));
    for (int row = 1; row <= pc::TEXT_ROWS; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const std::size_t index = std::size_t(row - 1);
        const std::string expected =
            index < std::size(EXPECTED_SCREEN) ? rtrim(EXPECTED_SCREEN[index]) : "";
        EXPECT_EQ(shown.rows[index], expected);
    }
}

TEST_F(KeyboardPage, FrameIsDrawnInCodePage437DoubleLines) {
    show_until_key_at(3000);
    struct Case {
        int row;
        int col;
        unsigned char code;
    };
    const Case cases[] = {
        {5, 27, 201},  {5, 28, 205},  {5, 35, 203},  {5, 51, 187},  {6, 27, 186},
        {6, 51, 186},  {9, 27, 204},  {9, 43, 206},  {9, 51, 185},  {13, 35, 206},
        {17, 27, 200}, {17, 43, 202}, {17, 51, 188}, {16, 43, 186},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.col));
        // The raw row is needed here because a frame character takes three bytes in UTF-8, which
        // would break indexing by column. The cast keeps 201 from being read as -55 where char is
        // signed.
        EXPECT_EQ(static_cast<unsigned char>(shown.raw[std::size_t(c.row - 1)][c.col - 1]), c.code);
    }
}

TEST_F(KeyboardPage, TitleIsBlueAndTheRestYellowOnABrownScreen) {
    show_until_key_at(3000);
    const std::string title = "How to Use the Keyboard to Play Kelvox";
    for (int col = 21; col < 21 + int(title.size()); ++col)
        EXPECT_EQ(shown.attrs[0][std::size_t(col - 1)], TITLE_ATTR) << "title column " << col;
    for (int row = 3; row <= 19; ++row) {
        const std::string& raw = shown.raw[std::size_t(row - 1)];
        for (int col = 1; col <= pc::TEXT_COLS; ++col) {
            const std::uint8_t attr = shown.attrs[std::size_t(row - 1)][std::size_t(col - 1)];
            // A blank shows only its background, so its foreground colour is left unchecked here;
            // the loop over the full screen below checks the background of blanks too.
            if (raw[std::size_t(col - 1)] != ' ') {
                EXPECT_EQ(attr, BODY_ATTR) << "row " << row << " column " << col;
            }
        }
    }
    for (int row = 1; row <= pc::TEXT_ROWS; ++row) {
        for (int col = 1; col <= pc::TEXT_COLS; ++col) {
            // The shift binds tighter than the mask: 0x6E >> 4 is 6, and & 7 drops the top bit,
            // which is not part of the background colour number.
            EXPECT_EQ(shown.attrs[std::size_t(row - 1)][std::size_t(col - 1)] >> 4 & 7, 6)
                << "row " << row << " column " << col;
        }
    }
    // The last line has 79 characters, so writing it from column 1 leaves the cursor at column 80
    // of row 19.
    EXPECT_EQ(pc::cursor_row(), 19);
    EXPECT_EQ(pc::cursor_col(), 80);
}

// The key arrives at 200 ms, yet the page stays until 1000 ms; the 20 ms of slack allow for the
// page's own polling and call costs. The key must be gone afterwards, or the next reader of the
// keyboard would take it.
TEST_F(KeyboardPage, StaysASecondAndConsumesTheClosingKey) {
    show_until_key_at(200);
    EXPECT_GE(pc::now_ns(), 1000 * pc::NS_PER_MS);
    EXPECT_LT(pc::now_ns(), 1020 * pc::NS_PER_MS);
    EXPECT_EQ(kbhit(), 0);
}

// The shift goes down after the page's first second is over, so the page should end while it is
// still held, before the release at 1600 ms.
TEST_F(KeyboardPage, RightShiftClosesIt) {
    machine.shift_at_ms(1500, pc::SHIFT_RIGHT);
    machine.shift_at_ms(1600, 0);
    show_keyboard_page();
    EXPECT_GE(pc::now_ns(), 1500 * pc::NS_PER_MS);
    EXPECT_LT(pc::now_ns(), 1600 * pc::NS_PER_MS);
}

} // namespace
