// Random numbers below a bound and the warble and Demon sounds.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "base/sounds.h"
#include "platform/random.h"
#include "support/game_fixture.h"

namespace {

using gametest::GameTest;
using gametest::heard;
using gametest::tones_hz;

// A seed whose first rand() is the largest value, found by trying them all.
unsigned seed_giving_rand_max() {
    for (unsigned seed = 0; seed < 0x10000; ++seed) {
        dos::srand(seed);
        if (dos::rand() == dos::RAND_MAX_VALUE)
            return seed;
    }
    return 0x10000;
}

TEST(RandomBelow, LargestRandStaysBelowTheBound) {
    const unsigned seed = seed_giving_rand_max();
    ASSERT_LT(seed, 0x10000u);
    struct Case {
        int n;
        int expected;
    };
    for (const Case c :
         {Case{1, 0}, Case{2, 1}, Case{23, 22}, Case{4000, 3999}, Case{32767, 32766}}) {
        SCOPED_TRACE(c.n);
        dos::srand(seed);
        EXPECT_EQ(random_below(c.n), c.expected);
    }
}

TEST(RandomBelow, CoversZeroToBoundMinusOne) {
    for (const int n : {1, 4, 7, 10, 15, 18, 23}) {
        SCOPED_TRACE(n);
        dos::srand(1234);
        std::vector<int> seen(std::size_t(n), 0);
        for (int i = 0; i < 2000; ++i) {
            const int r = random_below(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            ++seen[std::size_t(r)];
        }
        for (int v = 0; v < n; ++v)
            EXPECT_GT(seen[std::size_t(v)], 0) << "never drew " << v;
    }
}

TEST(RandomBelow, GivesTheOriginalsDrawsForASeed) {
    // The first twelve draws below 1000 after srand(77), as the original's rand scaled them.
    const int expected[] = {813, 503, 504, 90, 861, 689, 838, 265, 46, 916, 966, 326};
    dos::srand(77);
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(random_below(1000), expected[i]) << "draw " << i;
}

class SoundsTest : public GameTest {};

TEST_F(SoundsTest, SoundIfOnHonoursTheSwitch) {
    sound_on = 0;
    sound_if_on(440);
    EXPECT_TRUE(backend_.speaker.empty());
    sound_on = 1;
    sound_if_on(440);
    EXPECT_EQ(tones_hz(backend_.speaker), heard({440}));
}

TEST_F(SoundsTest, SilentWarbleWaits1200MsAndDrawsNoNumber) {
    sound_on = 0;
    dos::srand(99);
    const pc::Nanoseconds start = pc::now_ns();
    warble_sound();
    EXPECT_DOUBLE_EQ(elapsed_ms_since(start), 1200.0);
    EXPECT_TRUE(backend_.speaker.empty());
    const int next = dos::rand();
    dos::srand(99);
    EXPECT_EQ(next, dos::rand()) << "the silent warble must leave the sequence untouched";
}

TEST_F(SoundsTest, WarbleStepsFollowItsLimit) {
    // The number of steps for a few limits: 385 at 500 up to 512 at 599.
    struct Case {
        int limit;
        int steps;
    };
    for (const Case c : {Case{500, 385}, Case{586, 495}, Case{591, 502}, Case{599, 512}}) {
        SCOPED_TRACE(c.limit);
        unsigned seed = 0;
        for (; seed < 0x10000; ++seed) {
            dos::srand(seed);
            if (random_below(100) + 500 == c.limit)
                break;
        }
        ASSERT_LT(seed, 0x10000u);
        dos::srand(seed);
        backend_.speaker.clear();
        const pc::Nanoseconds start = pc::now_ns();
        warble_sound();
        // Each step waits 3 ms and makes two speaker calls; nosound ends it.
        const double call_ms = double(pc::SPEAKER_CALL_COST_NS) / double(pc::NS_PER_MS);
        EXPECT_NEAR(elapsed_ms_since(start), c.steps * (3.0 + 2 * call_ms) + call_ms, 0.5);
        const std::vector<int> tones = tones_hz(backend_.speaker);
        ASSERT_GE(tones.size(), 2u);
        EXPECT_EQ(std::vector<int>(tones.begin(), tones.begin() + 2), heard({1400, 200}));
        EXPECT_FALSE(backend_.speaker.back().on);
    }
}

// A tone as the speaker sounded it: its frequency and how long it lasted until the next change.
struct Tone {
    int hz;
    double ms;
};

std::vector<Tone> tones_played(const std::vector<pc::SpeakerEvent>& events) {
    std::vector<Tone> tones;
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        if (events[i].on)
            tones.push_back(
                {int(std::lround(pc::pit_frequency_hz(events[i].pit_divisor))),
                 double(events[i + 1].at_ns - events[i].at_ns) / double(pc::NS_PER_MS)});
    return tones;
}

TEST_F(SoundsTest, DemonBuzzFallsFrom90To62HzBrokenByClicks) {
    // Each buzz tone lasts half its step number in ms, each 1000 Hz click 3 ms.
    const Tone expected[] = {{90, 20}, {1000, 3}, {88, 19}, {1000, 3}, {86, 18}, {1000, 3},
                             {84, 17}, {1000, 3}, {82, 16}, {1000, 3}, {80, 15}, {1000, 3},
                             {78, 14}, {1000, 3}, {76, 13}, {1000, 3}, {74, 12}, {1000, 3},
                             {72, 11}, {1000, 3}, {70, 10}, {1000, 3}, {68, 9},  {1000, 3},
                             {66, 8},  {1000, 3}, {64, 7},  {1000, 3}, {62, 6},  {1000, 3}};
    sound_on = 1;
    backend_.speaker.clear();
    demon_sound();
    const std::vector<Tone> tones = tones_played(backend_.speaker);
    ASSERT_EQ(tones.size(), std::size(expected));
    for (std::size_t i = 0; i < tones.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tone " << i);
        // The PIT's divisor rounds the low tones by up to a hertz.
        EXPECT_NEAR(tones[i].hz, expected[i].hz, 1);
        EXPECT_NEAR(tones[i].ms, expected[i].ms, 0.1);
    }
    EXPECT_FALSE(backend_.speaker.back().on) << "the buzz ends in silence";
}

TEST_F(SoundsTest, SilentDemonStillWaits240Ms) {
    sound_on = 0;
    backend_.speaker.clear();
    const pc::Nanoseconds start = pc::now_ns();
    demon_sound();
    EXPECT_NEAR(elapsed_ms_since(start), 240.0, 1.0);
    EXPECT_TRUE(backend_.speaker.empty());
}

} // namespace
