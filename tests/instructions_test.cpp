/*
 * Runs the instruction screens on an emulated PC and checks what each page shows, how keys and the
 * first button turn pages, and that text mode returns at the end. Looks and input are scheduled by
 * emulated time before show_instructions() is called, because that call runs through all the
 * pages. Each look keeps a snapshot, and the texts and images are compared with these snapshots
 * after the call. EGA has two pages and CGA three, so positions and colours are listed separately
 * for each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screens/screens.h"
#include "support/screen_pc.h"

using namespace screentest;

namespace {

constexpr pc::Nanoseconds MS = pc::NS_PER_MS;
// Checked as present on both EGA pages and the second CGA page, and as absent on CGA pages 1 and
// 3.
const char* const PROMPT = "Press Any Key to Continue";
constexpr std::uint32_t BLACK_RGB = 0x000000;

// A text expected on a page: page index, top-left corner, colour.
struct Expected {
    // Counts from 0 as an index into the snapshots; the failure message adds 1.
    std::size_t page;
    int x;
    int y;
    std::uint8_t colour;
    const char* text;
};

// Shows the pages with one key per page and keeps what each page showed when its key came.
std::vector<Snapshot> show_pages(ScreenPc& machine, int pages) {
    std::vector<Snapshot> shots;
    for (int page = 1; page <= pages; ++page) {
        // Looks and keys come at 2000, 4000 and 6000 ms, which leaves each page more than the
        // first second, during which a key is not yet read.
        const std::uint64_t key_ms = std::uint64_t(2000 * page);
        // Scheduled ahead of the key for the same millisecond, so that the snapshot shows the page
        // before it turns. A look that finds text mode adds nothing, so the number of snapshots is
        // the number of pages seen.
        machine.at_ms(key_ms, [&] {
            if (pc::video_mode() == pc::VideoMode::GRAPHICS)
                shots.push_back(snapshot());
        });
        machine.key_at_ms(key_ms, ' ');
    }
    show_instructions();
    return shots;
}

// The page numbers index shots directly, so the caller must have asserted the number of snapshots
// first.
void expect_texts(const std::vector<Snapshot>& shots, const std::vector<Expected>& texts) {
    for (const Expected& text : texts) {
        SCOPED_TRACE("page " + std::to_string(text.page + 1) + " at (" + std::to_string(text.x) +
                     ", " + std::to_string(text.y) + "): " + text.text);
        const TextCheck check =
            check_text(shots[text.page], text.x, text.y, 1, text.text, text.colour);
        // Without this, a text that has no pixels to compare would pass with zero mismatches.
        EXPECT_GT(check.glyph_pixels, 0);
        EXPECT_EQ(check.mismatches, 0);
    }
}

// The images of the sixteen kinds, pixel for pixel, at left + column step, top + row step.
void expect_images(const Snapshot& shot, pc::Adapter adapter) {
    for (int kind = 0; kind < 16; ++kind) {
        SCOPED_TRACE("image of kind " + std::to_string(kind));
        const bool ega = adapter == pc::Adapter::EGA;
        const int left = ega ? (kind < 8 ? 3 : 291) : 3;
        const int top = ega ? 50 + 30 * (kind % 8) : 9 + 12 * kind;
        int wrong = 0;
        // Image rows that would fall below the bottom of the screen are not compared.
        for (int y = 0; y < test_image_height(adapter) && top + y < shot.height; ++y)
            for (int x = 0; x < TEST_IMAGE_WIDTH; ++x)
                wrong += shot.at(left + x, top + y) != test_image_pixel(adapter, kind, x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Instructions, EgaShowsTwoPagesAndReturnsToText) {
    ScreenPc machine(pc::Adapter::EGA);
    // One key more than there are pages: the third look must find no graphics page, which leaves
    // two snapshots.
    const std::vector<Snapshot> shots = show_pages(machine, 3);
    ASSERT_EQ(shots.size(), 2u) << "back in text mode before the third key";
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT);
    // The second key, at 4000 ms, ends the last page, and the return must follow within 10 ms and
    // not wait for the third key.
    EXPECT_GE(pc::now_ns(), 4000 * MS);
    EXPECT_LT(pc::now_ns(), 4010 * MS);

    // The background is compared with the snapshot's own palette entry 1, so no fixed blue is
    // assumed.
    EXPECT_EQ(shots[0].background_rgb, shots[0].palette[1]) << "blue first page";
    EXPECT_EQ(shots[1].background_rgb, BLACK_RGB) << "black object page";
    expect_images(shots[1], pc::Adapter::EGA);
    expect_texts(
        shots,
        {
            {0, 184, 0, 3, "Kelvox Instructions & Explainations"},
            {0, 1, 10, 14,
             " Kelvox is an Arcade game using joystick or keyboard. The object of the game is"},
            {0, 1, 160, 14,
             "LEVEL 50 play returns to the way it was at LEVEL 1, only faster.               "},
            {0, 1, 170, 3,
             "                           Explaining the Status Line                          "},
            {0, 1, 180, 7,
             "SCORE:0000000    LEVEL:000    FORCEFIELD:00    WORMS:00        Ctrl-Alt to Quit"},
            {0, 1, 190, 6,
             "SCORE is the total points you have acquired at this point in this game.        "},
            {0, 1, 230, 6,
             "To Cancel the game in progress hold down the control & Alt Keys simultaneously."},
            {0, 1, 240, 3,
             "                          Defining Forcefield & Pause                          "},
            {0, 1, 250, 14,
             "The Forcefield is activated by pressing the first joystick button. The force-  "},
            {0, 1, 300, 14,
             "    all action for 3 seconds. There is only one pause per level.               "},
            {0, 216, 330, 2, PROMPT},
            {1, 1, 10, 4,
             "                   Defining Objects: Their Names and Effects                    "},
            {1, 40, 40, 4, "Object Name  Effect                 Object Name      Effect"},
            {1, 40, 50, 14, "Worm Head:   This is you"},
            {1, 40, 80, 9, "Worm Trail:  Death of Worm"},
            {1, 40, 260, 9, "Down Arrow:  Deevolves objects"},
            {1, 40, 270, 9, " Transport becomes Pigman, etc."},
            {1, 328, 50, 14, "Martini:         Turns on Hunger mode."},
            {1, 328, 60, 14, "   Gobble up objects for fun and profit"},
            {1, 328, 140, 9, "Super Transport: Drop 6 levels"},
            {1, 328, 170, 14, "Sunny Island:    Turns Worm Trail into "},
            {1, 328, 270, 9, "   in Hunger Mode. Also Doesn't Erase"},
            {1, 216, 340, 2, PROMPT},
        });
}

TEST(Instructions, CgaShowsThreePagesWithThePromptOnTheSecondOnly) {
    ScreenPc machine(pc::Adapter::CGA);
    const std::vector<Snapshot> shots = show_pages(machine, 3);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT);
    // Each of the three pages has taken its key, so none is left over for whatever reads the
    // keyboard next.
    EXPECT_EQ(kbhit(), 0);

    // The objects are on the third page here, while EGA has them on the second.
    expect_images(shots[2], pc::Adapter::CGA);
    expect_texts(
        shots,
        {
            {0, 184, 0, 3, "Kelvox Instructions & Explainations"},
            {0, 1, 12, 3,
             " Kelvox is an Arcade game using joystick or keyboard. The object of the game is"},
            {0, 1, 192, 3,
             "LEVEL 50 play returns to the way it was at LEVEL 1, only faster.               "},
            {1, 1, 12, 3,
             "                           Explaining the Status Line                          "},
            {1, 1, 24, 7,
             "SCORE:0000000    LEVEL:000    FORCEFIELD:00    WORMS:00        Ctrl-Alt to Quit"},
            {1, 1, 168, 3,
             "    all action for 3 seconds. There is only one pause per level.               "},
            {1, 216, 180, 3, PROMPT},
            {2, 1, 0, 1, "                   Defining Objects: Their Names and Effects"},
            {2, 40, 12, 1, "Worm Head......This is you"},
            {2, 40, 144, 1, "Super port.....Drop 6 levels"},
            {2, 40, 156, 1, "Paper Spike....Turns Worm Trail to Barren Area"},
            {2, 40, 192, 1,
             "Barren Area....Death of Worm, even in Hunger Mode. Also Doesn't Erase"},
        });
    // Had the prompt been drawn over line 15 of pages 1 and 3, all of its pixels would be lit.
    for (std::size_t page : {std::size_t(0), std::size_t(2)}) {
        SCOPED_TRACE("no prompt on page " + std::to_string(page + 1));
        // A mismatch is the wanted result: at least one of the prompt's pixels is not lit, so the
        // prompt was not drawn there.
        EXPECT_GT(check_text(shots[page], 216, 180, 1, PROMPT, 1).mismatches, 0);
    }
    // The status page starts on a cleared screen: nothing of the introduction below it.
    EXPECT_EQ(count_colour(shots[1], 0, 188, 639, 199, 1), 0);
}

TEST(Instructions, TheFirstButtonTurnsAPageAndAnEarlyKeyWaitsForTheSecond) {
    ScreenPc machine(pc::Adapter::EGA);
    std::vector<Snapshot> shots;
    const auto look = [&] { shots.push_back(snapshot()); };
    // The key arrives during the first second and must be kept, not lost: the look at 900 ms still
    // finds the first page, the one at 1050 ms the object page.
    machine.key_at_ms(300, ' '); // read when the first second is over
    machine.at_ms(900, look);
    machine.at_ms(1050, look);
    // Placed before the button of the same millisecond, this look shows that the early key turned
    // one page and no more.
    machine.at_ms(2500, look);
    // Right Shift stands for the first button and ends the object page without any key, so the
    // return is expected just after 2500 ms.
    machine.shift_at_ms(2500, pc::SHIFT_RIGHT);
    show_instructions();
    EXPECT_GE(pc::now_ns(), 2500 * MS);
    EXPECT_LT(pc::now_ns(), 2600 * MS);
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::TEXT);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].background_rgb, shots[0].palette[1]) << "the first page";
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_EQ(shots[i].background_rgb, BLACK_RGB) << "the object page, look " << i;
}

} // namespace
