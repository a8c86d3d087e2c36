// The pacing of the backends of real time against a host clock the test sets: the anchor pair,
// the fresh start of a host fallen behind, the run-ahead's reach and the clock run along a wait.
#include "platform/real_time.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/power_on.h"
#include "platform/textscreen.h"

namespace {

using pc::NS_PER_MS;

// Host times are signed and emulated times have their own type, so the host side needs a
// millisecond of its own.
constexpr std::int64_t MS = std::int64_t(NS_PER_MS);

// The clock is handed over as a plain function, so its time lives here. Tests move it by
// assignment, and SetUp must set it again for each test.
std::int64_t host_ns = 0;
std::int64_t test_clock() {
    return host_ns;
}

class RealTimeTest : public testing::Test {
  protected:
    void SetUp() override {
        pc::power_on();
        // The two clocks start at different values, 5 ms and 1000 ms, so a mix-up of the two
        // scales would show in the results.
        pc::advance_clock_to(5 * NS_PER_MS);
        host_ns = 1000 * MS; // the host's clock has its own zero
    }
};

TEST_F(RealTimeTest, TimesMapThroughTheAnchorPair) {
    pc::RealTime real_time(test_clock);
    EXPECT_EQ(real_time.host_now(), 1000 * MS);
    EXPECT_EQ(real_time.host_time_of(5 * NS_PER_MS), 1000 * MS) << "anchored at now";
    // Emulated 25 ms is 20 ms past the anchor, so it falls at 1000 + 20.
    EXPECT_EQ(real_time.host_time_of(25 * NS_PER_MS), 1020 * MS);
    EXPECT_EQ(real_time.emulated_at(1020 * MS), 25 * NS_PER_MS);
    // Host 990 is 10 ms before the anchor and would give a negative time. It is held at the
    // anchor's 5 ms instead.
    EXPECT_EQ(real_time.emulated_at(990 * MS), 5 * NS_PER_MS) << "never before the anchor";
    real_time.anchor(2000 * MS, 7 * NS_PER_MS); // how a stopped clock would go on
    EXPECT_EQ(real_time.emulated_at(2003 * MS), 10 * NS_PER_MS);
}

TEST_F(RealTimeTest, AHeldClockGoesOnWhereItStood) {
    pc::RealTime real_time(test_clock);
    host_ns += 20 * MS;
    pc::advance_clock_to(25 * NS_PER_MS);
    real_time.hold();
    EXPECT_TRUE(real_time.held());
    host_ns += 60000 * MS; // a minute away
    // Resuming pairs the current host time with the emulated 25 ms that stood at the hold, so
    // emulated 30 ms falls 5 ms from now.
    real_time.resume(host_ns);
    EXPECT_FALSE(real_time.held());
    EXPECT_EQ(real_time.emulated_at(host_ns), 25 * NS_PER_MS) << "nothing of the minute passed";
    EXPECT_EQ(real_time.host_time_of(30 * NS_PER_MS), host_ns + 5 * MS);
}

TEST_F(RealTimeTest, AHostMoreThan100MsBehindStartsAfresh) {
    struct Case {
        const char* name;
        std::int64_t host_ms; // when the wait for emulated 15 ms begins
        std::int64_t host_of_15_ms_after;
    };
    // Emulated 15 ms is due at host 1000 + (15 - 5) = 1010. At 1110 the host is exactly 100 ms
    // late and the anchor stays. One millisecond more and 15 ms is paired with the current 1111.
    const Case cases[] = {
        {"on time", 1005, 1010},
        {"100 ms behind: rushes on", 1110, 1010},
        {"101 ms behind: starts from now", 1111, 1111},
    };
    for (const Case& c : cases) {
        // Each case needs its own object, because catch_up may move the anchor.
        pc::RealTime real_time(test_clock);
        real_time.catch_up(c.host_ms * MS, 15 * NS_PER_MS);
        EXPECT_EQ(real_time.host_time_of(15 * NS_PER_MS), c.host_of_15_ms_after * MS) << c.name;
    }
}

TEST_F(RealTimeTest, TheRunAheadReachesFiftyMilliseconds) {
    pc::RealTime real_time(test_clock);
    // Host 1000 stands for emulated 5 ms, so the limit is 55 ms inclusive, and one nanosecond more
    // is out. Ten milliseconds later the limit has moved to 65.
    EXPECT_TRUE(real_time.within_run_ahead(55 * NS_PER_MS, 1000 * MS));
    EXPECT_FALSE(real_time.within_run_ahead(55 * NS_PER_MS + 1, 1000 * MS));
    EXPECT_TRUE(real_time.within_run_ahead(65 * NS_PER_MS, 1010 * MS));
}

TEST_F(RealTimeTest, TheEmulatedClockRunsAlongAWaitUpToItsDeadline) {
    const pc::RealTime real_time(test_clock);
    // Host 1008 stands for emulated 13 ms. The later 1030 would give 35 and is cut to the deadline
    // of 20, and 1001 would give 6, which must not turn the clock back.
    real_time.run_along(1008 * MS, 20 * NS_PER_MS);
    EXPECT_EQ(pc::now_ns(), 13 * NS_PER_MS);
    real_time.run_along(1030 * MS, 20 * NS_PER_MS);
    EXPECT_EQ(pc::now_ns(), 20 * NS_PER_MS);
    real_time.run_along(1001 * MS, 20 * NS_PER_MS);
    EXPECT_EQ(pc::now_ns(), 20 * NS_PER_MS) << "never back";
}

TEST_F(RealTimeTest, OnlyAShownSilentTextScreenIsQuiet) {
    // This is the generation a backend would have last drawn. The screen counts as quiet only
    // while it equals the current one.
    const std::uint64_t shown = pc::video_generation();
    EXPECT_TRUE(pc::quiet_text_screen(shown, false));
    EXPECT_FALSE(pc::quiet_text_screen(shown, true)) << "sounding";
    EXPECT_FALSE(pc::quiet_text_screen(shown - 1, false)) << "a change not shown yet";
    EXPECT_TRUE(pc::cursor_shows()) << "the power-on cursor";
    REGS regs{};
    regs.h.ah = pc::VIDEO_SET_CURSOR_SHAPE;
    regs.h.ch = 0x20; // hidden
    int86(pc::VIDEO_BIOS_INTERRUPT, &regs, &regs);
    EXPECT_FALSE(pc::cursor_shows());
}

} // namespace
