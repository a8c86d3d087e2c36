// The console's text screen, the BIOS teletype and the cursor services.
#include <string>

#include "platform/display.h"
#include "platform/textscreen.h"
#include "support/emulated_pc_fixture.h"

namespace {

using TextScreenTest = test::EmulatedPcTest;

std::string row_start(int row, std::size_t length) {
    // Rows count from 1, but the substring starts at index 0, so index n holds column n + 1.
    return pc::text_row(row).substr(0, length);
}

TEST_F(TextScreenTest, PowerOnScreenIsBlankLightGreyWithTheCursorHome) {
    EXPECT_EQ(pc::text_row(1), std::string(80, ' '));
    EXPECT_EQ(pc::text_cell(80, 25).attr, 0x07);
    EXPECT_EQ(pc::cursor_col(), 1);
    EXPECT_EQ(pc::cursor_row(), 1);
    EXPECT_TRUE(pc::cursor_visible());
}

TEST_F(TextScreenTest, TextcolorKeepsForegroundAndBlinkBits) {
    struct Case {
        int colour;
        std::uint8_t attr;
    };
    // textcolor keeps the low four bits and bit 7, and leaves the background 4 as 0x40. So 20
    // (0x14) loses bit 4 and gives 0x44, while 0x8C keeps its blink bit and gives 0xCC.
    const Case cases[] = {{1, 0x41}, {14, 0x4E}, {20, 0x44}, {0x8C, 0xCC}, {0x7F, 0x4F}};
    textbackground(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        textcolor(c.colour);
        EXPECT_EQ(pc::text_attribute(), c.attr);
    }
    // Only three bits of the background count, so 9 (binary 1001) becomes 1. The foreground 15
    // from the last case stays, which makes 0x1F.
    textbackground(9);
    EXPECT_EQ(pc::text_attribute(), 0x1F) << "background 9 is taken as 1";
}

TEST_F(TextScreenTest, ClrscrFillsWithTheCurrentColours) {
    // The cursor is moved away first, otherwise the home position checked below would prove
    // nothing.
    gotoxy(40, 12);
    textbackground(1);
    clrscr();
    // Background 1 joins the power-on foreground 7 to make 0x17.
    EXPECT_EQ(pc::text_cell(1, 1).attr, 0x17);
    EXPECT_EQ(pc::text_cell(80, 25).attr, 0x17);
    EXPECT_EQ(pc::text_cell(80, 25).ch, ' ');
    EXPECT_EQ(pc::cursor_col(), 1);
    EXPECT_EQ(pc::cursor_row(), 1);
}

TEST_F(TextScreenTest, CputsWritesInTheCurrentColoursAndLeavesOtherCells) {
    textbackground(1);
    clrscr();
    textbackground(4);
    textcolor(1);
    gotoxy(11, 3);
    cputs("Push");
    EXPECT_EQ(row_start(3, 16), "          Push  ");
    EXPECT_EQ(pc::text_cell(11, 3).attr, 0x41);
    EXPECT_EQ(pc::text_cell(14, 3).attr, 0x41);
    // The cells on both sides of the word keep the 0x17 from clrscr, so cputs colours just the
    // cells it writes.
    EXPECT_EQ(pc::text_cell(15, 3).attr, 0x17);
    EXPECT_EQ(pc::text_cell(10, 3).attr, 0x17);
    EXPECT_EQ(pc::cursor_col(), 15);
}

TEST_F(TextScreenTest, CarriageReturnAndLineFeedMoveSeparately) {
    gotoxy(5, 2);
    // The bare line feed goes down without going back, so "cd" starts in column 7, right after
    // "ab" in columns 5 and 6. The carriage return before the second line feed brings "ef" to
    // column 1.
    cputs("ab\ncd\r\nef");
    EXPECT_EQ(row_start(2, 8), "    ab  ");
    EXPECT_EQ(row_start(3, 10), "      cd  ");
    EXPECT_EQ(row_start(4, 3), "ef ");
    EXPECT_EQ(pc::cursor_col(), 3);
    EXPECT_EQ(pc::cursor_row(), 4);
}

TEST_F(TextScreenTest, OutputWrapsAtColumn80) {
    gotoxy(79, 1);
    // Two characters fit in columns 79 and 80. The third goes to column 1 of the next row and
    // leaves the cursor in column 2.
    cputs("xyz");
    EXPECT_EQ(pc::text_cell(79, 1).ch, 'x');
    EXPECT_EQ(pc::text_cell(80, 1).ch, 'y');
    EXPECT_EQ(pc::text_cell(1, 2).ch, 'z');
    EXPECT_EQ(pc::cursor_col(), 2);
    EXPECT_EQ(pc::cursor_row(), 2);
}

TEST_F(TextScreenTest, LineFeedOnTheBottomRowScrolls) {
    gotoxy(1, 1);
    cputs("top");
    gotoxy(1, 2);
    textcolor(14);
    cputs("second");
    textcolor(7);
    textbackground(1);
    gotoxy(1, 25);
    // The line feed on row 25 moves the whole screen up one row: "top" is lost, "second" goes from
    // row 2 to row 1 and "bottom" from 25 to 24. "new" is then written on the freed row.
    cputs("bottom\r\nnew");
    EXPECT_EQ(row_start(1, 6), "second");
    EXPECT_EQ(pc::text_cell(1, 1).attr, 0x0E) << "scrolled cells keep their colours";
    EXPECT_EQ(row_start(24, 6), "bottom");
    EXPECT_EQ(row_start(25, 4), "new ");
    EXPECT_EQ(pc::text_cell(80, 25).attr, 0x17) << "the new row is in the current colours";
    EXPECT_EQ(pc::cursor_row(), 25);
    EXPECT_EQ(pc::cursor_col(), 4);
}

TEST_F(TextScreenTest, GotoxyOffTheScreenIsIgnored) {
    gotoxy(10, 5);
    // The positions lie just past each of the four edges, with one negative pair. Neither
    // coordinate may be taken when the other is bad, so the cursor has to stay at (10, 5).
    const int off_screen[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}};
    for (const auto& position : off_screen) {
        SCOPED_TRACE(testing::Message() << position[0] << "," << position[1]);
        gotoxy(position[0], position[1]);
        EXPECT_EQ(pc::cursor_col(), 10);
        EXPECT_EQ(pc::cursor_row(), 5);
    }
    // The far corner is the last valid position and must still be accepted.
    gotoxy(80, 25);
    EXPECT_EQ(pc::cursor_col(), 80);
    EXPECT_EQ(pc::cursor_row(), 25);
}

TEST_F(TextScreenTest, CprintfFormatsAndCountsItsCharacters) {
    gotoxy(1, 7);
    // "%-5s" pads "ab" to five characters and "%3d" pads 42 to three, hence 8.
    EXPECT_EQ(cprintf("%-5s%3d", "ab", 42), 8);
    EXPECT_EQ(row_start(7, 9), "ab    42 ");
    const std::string long_text(300, 'k');
    // The text is longer than three rows of 80, and the count must neither be cut short nor be
    // changed by the wrapping.
    EXPECT_EQ(cprintf("%s", long_text.c_str()), 300);
}

TEST_F(TextScreenTest, PrintfKeepsTheColoursOnScreenAndEndsLinesWithCrLf) {
    textbackground(1);
    clrscr();
    textcolor(14);
    textbackground(4);
    gotoxy(3, 4);
    // The capture has to start before the call, because dos::printf writes to the host's standard
    // output as well as to the emulated screen.
    testing::internal::CaptureStdout();
    dos::printf("Can't %s\n", "go");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't go\n");
    EXPECT_EQ(row_start(4, 12), "  Can't go  ");
    // The cell keeps the 0x17 from clrscr although 14 on 4 is the current colour. cputs would have
    // used the current colour.
    EXPECT_EQ(pc::text_cell(3, 4).attr, 0x17);
    EXPECT_EQ(pc::cursor_col(), 1);
    EXPECT_EQ(pc::cursor_row(), 5);
}

TEST_F(TextScreenTest, CursorShapeThroughTheVideoBios) {
    REGS regs{};
    regs.h.ah = 0x01;
    // Bit 5 of CH, the start line, hides the cursor. Function 0x01 of interrupt 0x10 sets the
    // shape.
    regs.h.ch = 0x20;
    regs.h.cl = 0x00;
    int86(0x10, &regs, &regs);
    EXPECT_FALSE(pc::cursor_visible());

    gotoxy(7, 9);
    REGS in{};
    REGS out{};
    in.h.ah = 0x03;
    int86(0x10, &in, &out);
    // The BIOS counts columns and rows from 0, so gotoxy(7, 9) reads back as 6 and 8. CH returns
    // the shape set above, hidden bit included.
    EXPECT_EQ(out.h.dl, 6);
    EXPECT_EQ(out.h.dh, 8);
    EXPECT_EQ(out.h.ch, 0x20);

    // A mode set shows the cursor again.
    pc::text_mode_set();
    EXPECT_TRUE(pc::cursor_visible());
    regs.h.ah = 0x01;
    regs.h.ch = 0x06;
    regs.h.cl = 0x07;
    int86(0x10, &regs, &regs);
    EXPECT_TRUE(pc::cursor_visible());
}

TEST_F(TextScreenTest, EveryVisibleChangeMovesTheVideoGeneration) {
    struct Case {
        const char* name;
        void (*change)();
    };
    // The order matters: clrscr homes the cursor, so gotoxy(2, 2) really moves it, and the mode
    // set shows the cursor, so hiding it in the last case is a visible change.
    const Case cases[] = {
        {"clrscr", [] { clrscr(); }},
        {"gotoxy", [] { gotoxy(2, 2); }},
        {"cputs", [] { cputs("a"); }},
        {"cprintf", [] { cprintf("%d", 1); }},
        {"text mode set", [] { pc::text_mode_set(); }},
        {"cursor shape",
         [] {
             REGS regs{};
             regs.h.ah = 0x01;
             regs.h.ch = 0x20;
             int86(0x10, &regs, &regs);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = pc::video_generation();
        c.change();
        // Only a difference is required, since one call may move the generation by more than one.
        EXPECT_NE(pc::video_generation(), before);
    }
}

TEST_F(TextScreenTest, Utf8ViewMapsCodePage437) {
    gotoxy(1, 1);
    cputs("A\xC4\xDB\x01\xFF");
    const std::string screen = pc::text_screen_utf8();
    // The three mapped symbols take three bytes each in UTF-8. With the "A" and the blank that
    // 0xFF becomes, that makes 11 bytes.
    EXPECT_EQ(screen.substr(0, 11), "A\u2500\u2588\u263A ");
    std::size_t lines = 0;
    for (char c : screen) {
        lines += c == '\n';
    }
    // Each of the 25 rows ends in a line feed, the last one too, and trailing blanks are kept.
    EXPECT_EQ(lines, 25u);
    EXPECT_EQ(screen.substr(screen.size() - 2), " \n");
}

} // namespace
