// The status fields: each drawn where it belongs, long numbers erased as far as they reach.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/board.h"
#include "base/globals.h"
#include "game/status_line.h"
#include "platform/graphics.h"
#include "support/game_fixture.h"

namespace {

using gametest::Display;
using gametest::GameTest;

// The status line is compared as raw pixels. Each test draws it through the functions under test,
// takes a snapshot and checks that against a second snapshot of the same rows.
class StatusLineTest : public GameTest {
  protected:
    void status_bar() {
        setfillstyle(SOLID_FILL, profile.status_bar_colour);
        bar(0, 0, 649, 8);
    }
    // Pixels are stored row by row, so (x, y) sits at y * SCREEN_WIDTH + x; the label test relies
    // on this to find its columns. The copy is taken from the active page, the one being drawn on.
    static std::vector<std::uint8_t> status_pixels() {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y <= 8; ++y)
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
                pixels.push_back(pc::page_pixel(pc::active_page(), x, y));
        return pixels;
    }
};

TEST_F(StatusLineTest, EachFieldErasesItsRectangleAndDrawsItsValue) {
    struct Case {
        const char* name;
        void (*show)();
        void (*set)();
        const char* text;
        int left, right; // the erased columns, on rows 1 to 8
    };
    // Characters are 8 pixels wide, and a longer value widens the erased area: 8 score digits end
    // at 48 + 64 - 1 = 111, and a 5-digit level at 168 + 40 - 1 = 207. Shorter values still erase
    // a fixed minimum, 48 to 104 for the score and 168 to 192 for the level. The score is stored
    // unsigned but shown as a signed 32-bit number, hence -1 for 4294967295.
    const Case cases[] = {
        {"score", show_score, [] { game.score = 1234567; }, "1234567", 48, 104},
        {"one-digit score", show_score, [] { game.score = 7; }, "7", 48, 104},
        {"8-digit score", show_score, [] { game.score = 12345678; }, "12345678", 48, 111},
        {"no score", show_score, [] { game.score = 0; }, "0", 48, 104},
        {"score past 2^31", show_score, [] { game.score = 2147483648U; }, "-2147483648", 48, 119},
        {"score of 2^32 - 1", show_score, [] { game.score = 4294967295U; }, "-1", 48, 104},
        {"level", show_level, [] { game.level = 123; }, "123", 168, 192},
        {"5-digit level", show_level, [] { game.level = 32767; }, "32767", 168, 207},
        {"level past 32767", show_level, [] { game.level = -32768; }, "-32768", 168, 215},
        {"forcefields", show_forcefields, [] { game.forcefields = 10; }, "10", 304, 320},
        {"worms", show_worms, [] { game.worms_left = 3; }, "3", 400, 416},
    };
    // A backdrop in a colour no field uses shows what each erase covers.
    constexpr int BACKDROP = 2;
    for (const Display display : {Display::EGA, Display::CGA}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (display == Display::EGA ? " EGA" : " CGA"));
            start(display);
            setfillstyle(SOLID_FILL, BACKDROP);
            bar(0, 0, 649, 8);
            c.set();
            c.show();
            const std::vector<std::uint8_t> drawn = status_pixels();

            // The reference picture is built by hand on a freshly started display: the same
            // backdrop, the expected erase in the status bar colour, then the text in colour 1.
            start(display);
            setfillstyle(SOLID_FILL, BACKDROP);
            bar(0, 0, 649, 8);
            setfillstyle(SOLID_FILL, profile.status_bar_colour);
            bar(c.left, 1, c.right, 8);
            setcolor(1);
            outtextxy(c.left, 1, c.text);
            // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of pixel
            // values.
            EXPECT_TRUE(drawn == status_pixels());
        }
    }
}

// Within a game the score and the level only grow, and the screen is cleared at its start.
TEST_F(StatusLineTest, LaterValuesLeaveNoStaleDigits) {
    struct Case {
        const char* name;
        std::uint32_t score_before, score_after;
        int level_before, level_after;
        int worms_before, worms_after;
    };
    // Most rows keep or gain digits, since the erase reaches only as far as the new value needs.
    // The first row does lose digits, 950 to 12 and 10 to 9, but these lie within the minimum area
    // that is erased anyway.
    const Case cases[] = {
        {"short values", 950, 12, 10, 9, 10, 9},
        {"8-digit score", 99999999, 10000000, 1, 1, 4, 4},
        {"9-digit score", 999999999, 123456788, 1, 1, 4, 4},
        {"7 digits to 9", 9999999, 100000000, 1, 1, 4, 4},
        {"4-digit level", 0, 0, 9999, 1000, 4, 4},
        {"5-digit level", 0, 0, 32767, 10000, 4, 4},
    };
    for (const Display display : {Display::EGA, Display::CGA}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (display == Display::EGA ? " EGA" : " CGA"));
            start(display);
            status_bar();
            game.score = c.score_after;
            game.level = std::int16_t(c.level_after);
            game.worms_left = std::int16_t(c.worms_after);
            show_score();
            show_counters();
            // This is the reference: the later values drawn on a clean bar. Drawing the earlier
            // values first must end in the same pixels.
            const std::vector<std::uint8_t> fresh = status_pixels();

            start(display);
            status_bar();
            game.score = c.score_before;
            game.level = std::int16_t(c.level_before);
            game.worms_left = std::int16_t(c.worms_before);
            show_score();
            show_counters();
            game.score = c.score_after;
            game.level = std::int16_t(c.level_after);
            game.worms_left = std::int16_t(c.worms_after);
            show_score();
            show_counters();
            EXPECT_TRUE(status_pixels() == fresh);
        }
    }
}

TEST_F(StatusLineTest, FieldsStayClearOfTheLabels) {
    status_bar();
    // The labels get colour 4 or 5, depending on the adapter, which keeps them distinct from the
    // values' colour 1 in the digit check at the end.
    setcolor(adapter + 4);
    show_status_labels();
    const std::vector<std::uint8_t> labels = status_pixels();
    // These values are about as wide as the fields get. Nine score digits end at column 119, just
    // short of LEVEL at 122, and five level digits end at 207, short of FORCEFIELD at 218.
    game.score = 999999999;
    game.level = 32767;
    game.forcefields = 10;
    game.worms_left = 10;
    show_score();
    show_counters();
    const std::vector<std::uint8_t> with_values = status_pixels();
    // Every label pixel survives: LEVEL from 122, FORCEFIELD from 218, WORMS from 354.
    for (int y = 0; y <= 8; ++y)
        for (const int x0 : {2, 122, 218, 354, 506}) {
            SCOPED_TRACE(x0);
            const std::size_t at = std::size_t(y * pc::SCREEN_WIDTH + x0);
            // 40 columns cover five characters of 8 pixels, the length of LEVEL and WORMS and the
            // first part of FORCEFIELD.
            for (std::size_t x = 0; x < 40; ++x)
                ASSERT_EQ(with_values[at + x], labels[at + x]);
        }
    // The values are drawn in colour 1 and leave it set.
    bool digits = false;
    // Nine digits fill columns 48 to 119, and row 4 cuts through the middle of them, so at least
    // one pixel in colour 1 must turn up there.
    for (int x = 48; x < 120; ++x)
        digits = digits || pc::page_pixel(pc::active_page(), x, 4) == 1;
    EXPECT_TRUE(digits);
}

} // namespace
