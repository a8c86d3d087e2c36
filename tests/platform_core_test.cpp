// Clock, waits, exit, random numbers and the speaker of the emulated PC.
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input_watch.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "support/emulated_pc_fixture.h"

namespace {

using pc::NS_PER_MS;
using ClockTest = test::EmulatedPcTest;
using SpeakerTest = test::EmulatedPcTest;

// delay counts milliseconds and sleep whole seconds, and each call is handed to the backend as one
// wait.
TEST_F(ClockTest, DelayAndSleepAdvanceEmulatedTimeThroughTheBackend) {
    delay(6);
    EXPECT_EQ(pc::now_ns(), 6 * NS_PER_MS);
    dos::sleep(1);
    EXPECT_EQ(pc::now_ns(), 1006 * NS_PER_MS);
    EXPECT_EQ(backend.waits, 2);
}

// Even an empty wait gives control to the backend, so events already due are run.
TEST_F(ClockTest, DelayZeroKeepsTimeButLetsTheBackendRun) {
    bool ran = false;
    backend.at(0, [&] { ran = true; });
    delay(0);
    EXPECT_EQ(pc::now_ns(), 0u);
    EXPECT_EQ(backend.waits, 1);
    EXPECT_TRUE(ran);
}

// 0x10003 keeps only its low 16 bits, which leaves 3 ms.
TEST_F(ClockTest, DelayTakesItsArgumentAsUnsigned16Bit) {
    delay(0x10000 + 3);
    EXPECT_EQ(pc::now_ns(), 3 * NS_PER_MS);
}

// Moving to 100 or waiting until 200 changes nothing once the clock stands at 500; only the later
// time 900 moves it on.
TEST_F(ClockTest, TimeNeverRunsBackwards) {
    pc::charge_ns(500);
    pc::advance_clock_to(100);
    EXPECT_EQ(pc::now_ns(), 500u);
    pc::wait_until_ns(200);
    EXPECT_EQ(pc::now_ns(), 500u);
    pc::advance_clock_to(900);
    EXPECT_EQ(pc::now_ns(), 900u);
}

// A backend whose wait falls short must not leave the program before its deadline.
class ShortWaitBackend final : public test::ScriptedBackend {
  public:
    void wait_until(pc::Nanoseconds) override {}
};

TEST(ClockWithLazyBackend, WaitEndsAtTheDeadline) {
    ShortWaitBackend lazy;
    // The backend is a local object, so it is replaced by nullptr at the end of the test, before
    // it goes out of scope.
    test::reset_emulated_pc(&lazy);
    delay(5);
    EXPECT_EQ(pc::now_ns(), 5 * NS_PER_MS);
    test::reset_emulated_pc(nullptr);
}

TEST(DefaultBackend, HasBothAdaptersAndLetsTimePass) {
    test::reset_emulated_pc(nullptr);
    EXPECT_TRUE(pc::backend().has_adapter(pc::Adapter::EGA));
    EXPECT_TRUE(pc::backend().has_adapter(pc::Adapter::CGA));
    delay(1200);
    EXPECT_EQ(pc::now_ns(), 1200 * NS_PER_MS);
    sound(440);
    EXPECT_TRUE(pc::speaker_on());
    nosound();
    pc::reset_clock();
}

// A backend with nothing to do before a moment: the waits and looks before it reach it not, yet
// each look is counted and told to the watcher; the first at or past the moment reaches it.
class QuietBackend final : public test::ScriptedBackend {
  public:
    // Gives the test a way to set the quiet time, which the base class keeps to itself and its
    // subclasses.
    void set_quiet_until(pc::Nanoseconds t) { quiet_until_ns_ = t; }
};

// Counts the looks reported to a watcher, to be compared with the clock's own count.
class LookCounter final : public pc::InputWatcher {
  public:
    void input_received(const pc::InputEvent&) override {}
    void look_made() override { ++looks; }
    int looks = 0;
};

TEST(ClockWithQuietBackend, WaitsAndLooksBeforeTheQuietTimeAskNothing) {
    QuietBackend quiet;
    LookCounter watcher;
    test::reset_emulated_pc(&quiet);
    pc::watch_input(&watcher);
    quiet.set_quiet_until(10 * NS_PER_MS);
    delay(9);
    kbhit();
    bioskey(pc::BIOSKEY_SHIFT_STATE);
    delay(0);
    // The first four calls stop short of 10 ms: delay adds 9 ms, the two keyboard calls add only
    // their cost, and delay(0) adds nothing. Each still counts as one look, though the backend has
    // been asked for neither a wait nor a poll.
    EXPECT_EQ(pc::now_ns(), 9 * NS_PER_MS + 2 * pc::KEYBOARD_CALL_COST_NS);
    EXPECT_EQ(quiet.waits, 0);
    EXPECT_EQ(quiet.polls, 0);
    EXPECT_EQ(pc::input_looks(), 4u);
    EXPECT_EQ(watcher.looks, 4);
    // This wait ends past the quiet time: the backend runs it and the look after it.
    delay(1);
    EXPECT_EQ(quiet.waits, 1);
    EXPECT_EQ(quiet.polls, 1);
    // A quiet time of zero has already passed, so even a wait of no length reaches the backend
    // again.
    quiet.set_quiet_until(0);
    delay(0);
    EXPECT_EQ(quiet.waits, 2);
    EXPECT_EQ(quiet.polls, 2);
    EXPECT_EQ(watcher.looks, 6);
    // The watcher is a local object too and has to be taken off before it goes out of scope.
    pc::watch_input(nullptr);
    test::reset_emulated_pc(nullptr);
}

// The exit call throws instead of ending the process, so a test can catch it and read the status.
TEST(Exit, ThrowsProgramExitWithItsStatus) {
    try {
        dos::exit(3);
        FAIL() << "exit returned";
    } catch (const pc::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 3);
    }
}

TEST(Random, SequencesMatchTheRunTimeLibrary) {
    struct Case {
        unsigned seed;
        std::vector<int> first;
    };
    // The exact numbers matter, not just their spread. The third seed, 0x51234, has 0x1234 as its
    // low 16 bits and so repeats the second sequence.
    const Case cases[] = {
        {1, {346, 130, 10982, 1090, 11656}},
        {0x1234, {8151, 11177, 8835, 19970, 20207}},
        // Only the low 16 bits of the seed count.
        {0x51234, {8151, 11177, 8835, 19970, 20207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        dos::srand(c.seed);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            got.push_back(dos::rand());
        }
        EXPECT_EQ(got, c.first);
    }
}

TEST(Random, StaysWithinRange) {
    dos::srand(0);
    for (int i = 0; i < 10000; ++i) {
        const int r = dos::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, dos::RAND_MAX_VALUE);
    }
}

TEST_F(SpeakerTest, SoundSetsTheTimerDivisor) {
    struct Case {
        unsigned tone_hz;
        std::uint16_t pit_divisor;
    };
    // The divisor is 1193181 divided by the frequency, rounded down: 440 gives 2711. As 16-bit
    // values, -5 becomes 65531 and gives 18, while 70000 becomes 4464 and gives 267.
    const Case cases[] = {
        {19, 62799},
        {440, 2711},
        {2500, 477},
        {23999, 49},
        // Negative and oversized values are taken as unsigned 16-bit.
        {static_cast<unsigned>(-5), 18},
        {70000, 267},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tone_hz);
        sound(c.tone_hz);
        EXPECT_TRUE(pc::speaker_on());
        EXPECT_EQ(pc::speaker_divisor(), c.pit_divisor);
        ASSERT_FALSE(backend.speaker.empty());
        EXPECT_TRUE(backend.speaker.back().on);
        EXPECT_EQ(backend.speaker.back().pit_divisor, c.pit_divisor);
    }
}

// At 18 Hz the divisor would be 66287, too large for the timer's 16 bits, so such calls are
// ignored; 65536 + 18 wraps to 18 and is ignored as well. A tone that is already sounding goes on
// unchanged and no event is recorded.
TEST_F(SpeakerTest, EighteenHertzOrLessLeavesTheSpeakerAsItWas) {
    for (unsigned tone_hz : {18u, 1u, 0u, 65536u + 18u}) {
        SCOPED_TRACE(tone_hz);
        sound(tone_hz);
        EXPECT_FALSE(pc::speaker_on());
    }
    sound(440);
    const std::size_t events = backend.speaker.size();
    sound(18);
    EXPECT_TRUE(pc::speaker_on());
    EXPECT_EQ(pc::speaker_divisor(), 2711);
    EXPECT_EQ(backend.speaker.size(), events);
}

// The second nosound finds the speaker off and records no event, but it still costs time. Hence
// the clock shows three call costs, while only one lies between the two events.
TEST_F(SpeakerTest, EventsAreStampedWithEmulatedTimeAndEachCallCosts) {
    sound(2500);
    delay(2);
    nosound();
    nosound();
    ASSERT_EQ(backend.speaker.size(), 2u);
    const pc::SpeakerEvent on = backend.speaker[0];
    const pc::SpeakerEvent off = backend.speaker[1];
    EXPECT_TRUE(on.on);
    EXPECT_FALSE(off.on);
    EXPECT_EQ(off.at_ns - on.at_ns, 2 * NS_PER_MS + pc::SPEAKER_CALL_COST_NS);
    EXPECT_EQ(pc::now_ns(), 2 * NS_PER_MS + 3 * pc::SPEAKER_CALL_COST_NS);
}

// The repeated 440 keeps the divisor and adds no event, so the second event is the change to 880,
// whose divisor is 1355.
TEST_F(SpeakerTest, ANewDivisorIsAlwaysAnEvent) {
    sound(440);
    sound(440);
    sound(880);
    ASSERT_EQ(backend.speaker.size(), 2u);
    EXPECT_EQ(backend.speaker[1].pit_divisor, 1193181 / 880);
}

} // namespace
