// The game port: one-shot timing measured by a count loop, and the buttons' bits.
#include "platform/clock.h"
#include "platform/gameport.h"
#include "support/emulated_pc_fixture.h"

namespace {

using GamePortTest = test::EmulatedPcTest;

// The game's way of measuring an axis: fire twice, then count reads with the bit still up.
int count_axis(int axis_bit) {
    // A word write to 0x200 puts its low byte at 0x200 and its high byte at 0x201. The axis bits
    // used here fit the low byte, so 0x201 receives 0 and the one-shots fire all the same.
    outport(0x200, axis_bit);
    outport(0x200, axis_bit);
    int count = 0;
    // Emulated time passes with each read, so the count measures how long the bit stays up. The
    // limit keeps a bit that never falls from hanging the test: the result is then 10000, which
    // matches no expected count.
    while ((inport(pc::GAME_PORT) & axis_bit) != 0 && count < 10000) {
        ++count;
    }
    return count;
}

pc::JoystickState stick_at(float x, float y) {
    pc::JoystickState state;
    state.connected = true;
    state.x = x;
    state.y = y;
    return state;
}

TEST_F(GamePortTest, CountGrowsWithTheStick) {
    struct Case {
        const char* name;
        float position;
        int expected;
    };
    // The counts run from 5 to 235 with the centre halfway, (5 + 235) / 2 = 120. A position of 3.0
    // gives the same 235 as 1.0, so it is clamped to the end of the range.
    const Case cases[] = {
        {"left/up", -1.0f, 5},
        {"centre", 0.0f, 120},
        {"right/down", 1.0f, 235},
        {"beyond the end", 3.0f, 235},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::set_joystick(stick_at(c.position, c.position));
        EXPECT_EQ(count_axis(pc::PORT_AXIS_AX), c.expected);
        EXPECT_EQ(count_axis(pc::PORT_AXIS_AY), c.expected);
    }
    // Starting at -1 lets the first count pass. The step of 0.125 is exact in binary, so x lands
    // on 1.0 and the loop tries 17 positions, about 14 counts apart.
    int previous = -1;
    for (float x = -1.0f; x <= 1.0f; x += 0.125f) {
        pc::set_joystick(stick_at(x, 0.0f));
        const int count = count_axis(pc::PORT_AXIS_AX);
        EXPECT_GT(count, previous) << "x " << x;
        previous = count;
    }
}

TEST_F(GamePortTest, AxesAreTimedIndependently) {
    pc::set_joystick(stick_at(-1.0f, 1.0f));
    EXPECT_EQ(count_axis(pc::PORT_AXIS_AX), 5);
    EXPECT_EQ(count_axis(pc::PORT_AXIS_AY), 235);
}

TEST_F(GamePortTest, WithoutAJoystickTheAxesReadCentred) {
    // The far corner and a pressed button are set on purpose: with connected false neither may
    // show in the reads below.
    pc::JoystickState unplugged = stick_at(1.0f, -1.0f);
    unplugged.connected = false;
    unplugged.button1 = true;
    pc::set_joystick(unplugged);
    EXPECT_EQ(count_axis(pc::PORT_AXIS_AX), 120);
    EXPECT_EQ(count_axis(pc::PORT_AXIS_AY), 120);
    EXPECT_EQ(inport(pc::GAME_PORT) & 0xF0, 0xF0) << "buttons up";
}

TEST_F(GamePortTest, StatusBitsOfTheButtonsAndOfJoystickB) {
    struct Case {
        const char* name;
        bool button1;
        bool button2;
        int buttons_bits;
    };
    const Case cases[] = {
        {"none", false, false, 0x30},
        {"first", true, false, 0x20},
        {"second", false, true, 0x10},
        {"both", true, true, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::JoystickState state = stick_at(0.0f, 0.0f);
        state.button1 = c.button1;
        state.button2 = c.button2;
        pc::set_joystick(state);
        outport(0x200, 1);
        outport(0x200, 1);
        // This read comes straight after the write, while both one-shots of the centred stick are
        // still running. A pressed button pulls its bit down, so button1 alone turns 0x30 into
        // 0x20.
        const int value = inport(pc::GAME_PORT);
        EXPECT_EQ(value & 0x30, c.buttons_bits);
        EXPECT_EQ(value & 0xC0, 0xC0) << "joystick B's buttons read up";
        EXPECT_EQ(value & 0x0C, 0x00) << "joystick B's one-shots never run";
        EXPECT_EQ(value & 0x03, 0x03) << "A's one-shots just fired";
        EXPECT_EQ(value >> 8, 0xFF) << "nothing answers at 0x202";
    }
}

TEST_F(GamePortTest, OnlyAWriteReachingPort201FiresTheOneShots) {
    pc::set_joystick(stick_at(0.0f, 0.0f));
    EXPECT_EQ(inport(pc::GAME_PORT) & 0x03, 0) << "idle before any write";
    // This word covers 0x1FF and 0x200 and stops one port short, so even its non-zero high byte
    // fires nothing.
    outport(0x1FF, 0x0100);
    EXPECT_EQ(inport(pc::GAME_PORT) & 0x03, 0);
    outport(0x201, 0);
    EXPECT_EQ(inport(pc::GAME_PORT) & 0x03, 0x03);
    // Two milliseconds outlast the centred one-shots, so the next read finds both bits down and
    // the write after it has something to raise.
    delay(2);
    EXPECT_EQ(inport(pc::GAME_PORT) & 0x03, 0);
    outport(0x200, 2);
    EXPECT_EQ(inport(pc::GAME_PORT) & 0x03, 0x03);
}

TEST_F(GamePortTest, ReadsLetTheBackendMoveTheStick) {
    pc::set_joystick(stick_at(-1.0f, 0.0f));
    backend.at(0, [] { pc::set_joystick(stick_at(1.0f, 0.0f)); });
    EXPECT_EQ(count_axis(pc::PORT_AXIS_AX), 235);
    // The two writes and 236 reads each cost one port call: 235 reads see the bit up and the last
    // one finds it down.
    EXPECT_EQ(pc::now_ns(), 2 * pc::PORT_CALL_COST_NS + 236 * pc::PORT_CALL_COST_NS);
}

} // namespace
