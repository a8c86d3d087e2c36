/*
 * Runs show_closing_screen on an emulated PC and reads back its text, colours, cursor, clock and
 * speaker. Each test first schedules the key or shift that is to end the screen, as the call
 * returns only after such input. Times count from the machine's start, and the fixture holds a new
 * machine for each test. SetUp leaves the colours and the cleared screen that the closing screen
 * starts from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "base/globals.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"
#include "screens/screens.h"
#include "support/screen_pc.h"

using namespace screentest;

namespace {

constexpr std::uint8_t EXIT_LINE_ATTR = 0x4E; // yellow on red, the highlighted menu line
constexpr std::uint8_t NOTICE_ATTR = 0x09;    // light blue on black
constexpr std::uint8_t MODE_SET_ATTR = 0x07;  // what the mode change left
constexpr int FIRST_NOTICE_ROW = 3;
constexpr int LAST_NOTICE_ROW = 19;

// Cuts the blanks at the end of a row, so that an unwritten row compares equal to an empty string
// and the size is the last written column.
std::string row_text(int row) {
    std::string text = pc::text_row(row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// As the program ends: the exit line drawn highlighted, then the start-up text mode set again.
class ClosingScreen : public ::testing::Test {
  protected:
    ScreenPc machine{pc::Adapter::EGA};
    void SetUp() override {
        // Background 4 and text 14 make the attribute 4 * 16 + 14 = 0x4E. Setting the mode
        // afterwards blanks the cells to 0x07 but keeps these drawing colours, which the first
        // line then shows.
        textbackground(4);
        textcolor(14);
        pc::text_mode_set();
    }
};

TEST_F(ClosingScreen, ThankYouInTheExitLineColoursThenTheNoticeInLightBlue) {
    machine.key_at_ms(2000, 'q');
    show_closing_screen();

    const std::string thanks = "We hope you have enjoyed this game";
    EXPECT_EQ(row_text(1), thanks);
    // Columns count from 1. The sentence has 34 characters, so columns 1 to 34 carry the exit
    // line's colours and the rest must be untouched.
    for (int col = 1; col <= pc::TEXT_COLS; ++col) {
        const std::uint8_t expected = col <= int(thanks.size()) ? EXIT_LINE_ATTR : MODE_SET_ATTR;
        EXPECT_EQ(pc::text_cell(col, 1).attr, expected) << "row 1 column " << col;
    }
    EXPECT_EQ(row_text(2), "");
    for (int row = FIRST_NOTICE_ROW; row <= LAST_NOTICE_ROW; ++row) {
        const std::string text = row_text(row);
        SCOPED_TRACE("row " + std::to_string(row) + ": " + text);
        ASSERT_FALSE(text.empty());
        EXPECT_LE(text.size(), 78u);
        for (int col = 1; col <= pc::TEXT_COLS; ++col)
            EXPECT_EQ(pc::text_cell(col, row).attr,
                      col <= int(text.size()) ? NOTICE_ATTR : MODE_SET_ATTR)
                << "column " << col;
    }
    for (int row = LAST_NOTICE_ROW + 1; row <= pc::TEXT_ROWS; ++row)
        EXPECT_EQ(row_text(row), "") << "row " << row;
    EXPECT_EQ(pc::cursor_row(), 22);
    EXPECT_EQ(pc::cursor_col(), 1);
}

TEST_F(ClosingScreen, NoticeKeepsItsParagraphsAndIndentedAddress) {
    machine.key_at_ms(2000, 'q');
    show_closing_screen();

    // Sorts the rows by their leading blanks: 2 opens a paragraph, 20 is an address line and 0
    // continues a paragraph. An empty row has no such position and fails the last check.
    std::set<int> paragraph_rows;
    std::set<int> indented_rows;
    for (int row = FIRST_NOTICE_ROW; row <= LAST_NOTICE_ROW; ++row) {
        const std::string text = row_text(row);
        const std::size_t lead = text.find_first_not_of(' ');
        if (lead == 2) {
            paragraph_rows.insert(row);
        } else if (lead == 20) {
            indented_rows.insert(row);
        } else {
            EXPECT_EQ(lead, 0u) << "row " << row;
        }
    }
    // Distribution, encouragement, contact, erasing, rights, suggestions, closing remark.
    EXPECT_EQ(paragraph_rows, (std::set<int>{3, 6, 7, 12, 13, 17, 19}));
    // The postal address and the attention line under the person and the maker.
    EXPECT_EQ(indented_rows, (std::set<int>{9, 10, 11}));
    EXPECT_NE(row_text(8).find("The Kelvox Team"), std::string::npos);
    EXPECT_NE(row_text(9).find("12 Pixel Lane"), std::string::npos);
    EXPECT_NE(row_text(10).find("Upper Wormsby, KV 01987"), std::string::npos);
    EXPECT_NE((row_text(17) + row_text(18)).find("Kelvox board"), std::string::npos);
}

// The key comes at 300 ms but is not acted on before 1000 ms. It must also be taken from the
// buffer, or it would be left for whatever reads the keyboard next.
TEST_F(ClosingScreen, KeyInTheFirstSecondIsReadWhenTheSecondIsOver) {
    machine.key_at_ms(300, 'q');
    show_closing_screen();
    EXPECT_GE(pc::now_ns(), 1000 * pc::NS_PER_MS);
    EXPECT_LT(pc::now_ns(), 1010 * pc::NS_PER_MS);
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(ClosingScreen, RightShiftEndsItWithTheConfirmationBeep) {
    sound_on = 1;
    machine.shift_at_ms(1500, pc::SHIFT_RIGHT);
    // The release comes later than the expected end, so finishing before 1700 ms shows that the
    // press alone is enough.
    machine.shift_at_ms(1700, 0);
    show_closing_screen();
    EXPECT_LT(pc::now_ns(), 1700 * pc::NS_PER_MS);
    bool beeped = false;
    // The timer divides about 1193182 Hz by a whole number: 477 gives some 2501 Hz, so the beep
    // cannot be exactly 2500.
    for (const pc::SpeakerEvent& event : machine.backend.speaker)
        beeped |= event.on && std::abs(pc::pit_frequency_hz(event.pit_divisor) - 2500.0) < 5.0;
    EXPECT_TRUE(beeped);
}

} // namespace
