// The BIOS keyboard buffer and the console's key reads.
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "support/emulated_pc_fixture.h"

namespace {

using KeyboardTest = test::EmulatedPcTest;

// The first member is the ASCII code and the second the scan code. A zero ASCII code marks an
// extended key, which getch hands over in two reads.
constexpr pc::Keystroke KEY_UP{0, 72};
constexpr pc::Keystroke KEY_DOWN{0, 80};
constexpr pc::Keystroke KEY_LEFT{0, 75};
constexpr pc::Keystroke KEY_RIGHT{0, 77};
constexpr pc::Keystroke KEY_H{'H', 35};
constexpr pc::Keystroke KEY_ESC{27, 1};

TEST_F(KeyboardTest, ExtendedKeysGiveZeroThenTheScanCode) {
    struct Case {
        const char* name;
        pc::Keystroke key;
        int first;
        int second;
    };
    // A second value of -1 marks a key with an ASCII code of its own, which a single getch uses
    // up.
    const Case cases[] = {
        {"Up", KEY_UP, 0, 72},       {"Down", KEY_DOWN, 0, 80}, {"Left", KEY_LEFT, 0, 75},
        {"Right", KEY_RIGHT, 0, 77}, {"H", KEY_H, 'H', -1},     {"Esc", KEY_ESC, 27, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT leaves the test if the push fails, because getch on an empty buffer would wait
        // for a key that nobody sends.
        ASSERT_TRUE(pc::keyboard_push(c.key));
        EXPECT_EQ(getch(), c.first);
        if (c.second >= 0) {
            EXPECT_NE(kbhit(), 0) << "the scan code is still to come";
            EXPECT_EQ(getch(), c.second);
        }
        EXPECT_EQ(kbhit(), 0);
    }
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeystrokesAndDropsTheSixteenth) {
    for (int i = 0; i < pc::KEYBOARD_BUFFER_SLOTS; ++i) {
        // The characters differ from slot to slot, so the reads below also prove that keys come
        // out oldest first.
        ASSERT_TRUE(pc::keyboard_push(pc::Keystroke{std::uint8_t('a' + i), 0})) << i;
    }
    EXPECT_FALSE(pc::keyboard_push(pc::Keystroke{'z', 0}));
    EXPECT_EQ(pc::keyboard_buffered(), pc::KEYBOARD_BUFFER_SLOTS);
    for (int i = 0; i < pc::KEYBOARD_BUFFER_SLOTS; ++i) {
        EXPECT_EQ(getch(), 'a' + i);
    }
    // An empty buffer here shows that the refused 'z' left nothing behind.
    EXPECT_EQ(kbhit(), 0);
    // The ring wraps cleanly once emptied.
    ASSERT_TRUE(pc::keyboard_push(pc::Keystroke{'q', 16}));
    // The scan code is in the high byte and the ASCII code in the low one: 16 * 256 + 113 = 4209.
    EXPECT_EQ(bioskey(0), 16 << 8 | 'q');
}

TEST_F(KeyboardTest, KbhitDoesNotTakeTheKeyAndCostsTime) {
    EXPECT_EQ(kbhit(), 0);
    pc::keyboard_push(KEY_H);
    EXPECT_NE(kbhit(), 0);
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(pc::keyboard_buffered(), 1);
    // Only the three kbhit calls are charged and polled. Pushing a key and asking for the buffered
    // count leave the clock alone.
    EXPECT_EQ(pc::now_ns(), 3 * pc::KEYBOARD_CALL_COST_NS);
    EXPECT_EQ(backend.polls, 3);
}

TEST_F(KeyboardTest, GetchWaitsInEmulatedTimeForTheKey) {
    // The key must be scheduled before getch is called, since getch does not return until one
    // arrives.
    backend.at(250 * pc::NS_PER_MS, [] { pc::keyboard_push(KEY_H); });
    EXPECT_EQ(getch(), 'H');
    EXPECT_GE(pc::now_ns(), 250 * pc::NS_PER_MS);
    // The upper bound lets the wait overshoot the key's arrival by less than 2 ms.
    EXPECT_LT(pc::now_ns(), 252 * pc::NS_PER_MS);
}

TEST_F(KeyboardTest, BioskeyPeeksReadsAndGivesTheShiftState) {
    EXPECT_EQ(bioskey(1), 0);
    pc::keyboard_push(KEY_UP);
    // The peek is non-zero although the ASCII code is 0, so an extended key can be told from an
    // empty buffer. The peek leaves the key for bioskey(0), which removes it.
    EXPECT_EQ(bioskey(1), 72 << 8);
    EXPECT_EQ(bioskey(0), 72 << 8);
    EXPECT_EQ(bioskey(1), 0);

    struct Case {
        const char* name;
        std::uint8_t bits;
    };
    const Case cases[] = {
        {"Right Shift", pc::SHIFT_RIGHT},
        {"Left Shift", pc::SHIFT_LEFT},
        {"Ctrl and Alt", pc::SHIFT_CTRL | pc::SHIFT_ALT},
        {"Num Lock with Left Shift", pc::SHIFT_NUM_LOCK | pc::SHIFT_LEFT},
        {"none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new bits replace the old ones. If they were merged, the last case would still read
        // the Left Shift and Num Lock of the case before.
        pc::keyboard_set_shift_state(c.bits);
        EXPECT_EQ(bioskey(2), c.bits);
    }
}

TEST_F(KeyboardTest, ShiftStateFollowsTheBackendAtEachRead) {
    backend.at(10 * pc::NS_PER_MS, [] { pc::keyboard_set_shift_state(pc::SHIFT_RIGHT); });
    EXPECT_EQ(bioskey(2), 0);
    // The delay carries the clock to the scheduled change, which the next bioskey(2) must pick up
    // without any key being pressed.
    delay(10);
    EXPECT_EQ(bioskey(2), pc::SHIFT_RIGHT);
}

} // namespace
