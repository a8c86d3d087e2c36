/*
 * Plays the whole title sequence on an emulated PC, once per adapter, and checks its timing,
 * picture and tones. play_title_sequence() returns only after a key, so each test first schedules
 * its keys and snapshots at emulated times, then makes the call, then examines what was recorded.
 * The ending key has to fall after the animation, since earlier ones are thrown away. Most tests
 * turn sound off, which gives the animation a fixed length from which the other times are worked
 * out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/globals.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "screens/screens.h"
#include "support/screen_pc.h"

using namespace screentest;

namespace {

constexpr pc::Nanoseconds MS = pc::NS_PER_MS;
constexpr double STEP_MS = 15.0;

struct Layout {
    const char* name;
    pc::Adapter adapter;
    std::uint64_t name_wait_ms;
    std::vector<int> first_wait_tones_hz; // the wait's first tones after srand(4321)
};

// EGA draws a colour before each tone, so it hears every second tone that CGA hears.
const Layout LAYOUTS[] = {{"EGA", pc::Adapter::EGA, 75, {48, 7411, 22096, 9622, 19886, 13874}},
                          {"CGA", pc::Adapter::CGA, 250, {13874, 48, 22946, 7411, 19560, 22096}}};

// With sound off: five passes of name, chirp hold and gap, two seconds, the warble's silent
// 1.2 seconds, half a second; then the notice lines and the wait for a key.
std::uint64_t silent_animation_ms(const Layout& layout) {
    // EGA: 5 * (75 + 15 + 30) + 3700 = 4300 ms. CGA: 5 * (250 + 15 + 30) + 3700 = 5175 ms. The
    // keys that other silent tests set at 9000 ms therefore fall in the wait on both.
    return 5 * (layout.name_wait_ms + 15 + 30) + 2000 + 1200 + 500;
}

class TitleSequence : public ::testing::TestWithParam<Layout> {
  protected:
    // The parameter is already set when the fixture is built, so every test starts with its own
    // machine with the adapter under test.
    ScreenPc machine{GetParam().adapter};
    bool ega() const { return GetParam().adapter == pc::Adapter::EGA; }
};

std::string layout_name(const ::testing::TestParamInfo<Layout>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(BothAdapters, TitleSequence, ::testing::ValuesIn(LAYOUTS), layout_name);

TEST_P(TitleSequence, KeysDuringTheAnimationAreThrownAwayAndALaterKeyEndsIt) {
    sound_on = 0;
    const std::uint64_t animation_ms = silent_animation_ms(GetParam());
    const std::uint64_t key_ms = 10007;
    machine.key_at_ms(200, 'a');
    // This key arrives inside the closing half second, so it shows that keys are discarded right
    // up to the end of the animation and not just once at its start.
    machine.key_at_ms(animation_ms - 50, 'b');
    machine.key_at_ms(key_ms, 'z');
    // A start other than 0 makes a sequence that resets the counter, instead of adding to it, fail
    // the count below.
    idle_counter = 100;
    play_title_sequence();

    EXPECT_GE(pc::now_ns(), key_ms * MS);
    EXPECT_EQ(kbhit(), 0) << "the ending key is read, the earlier ones are gone";
    EXPECT_EQ(pc::video_mode(), pc::VideoMode::GRAPHICS);
    // One poll every 15 ms from the end of the animation to the key.
    const double polls = std::ceil(double(key_ms - animation_ms) / STEP_MS);
    EXPECT_NEAR(idle_counter - 100, polls, 1.0);
}

TEST_P(TitleSequence, ExtendedKeyLeavesItsSecondCodeWaiting) {
    sound_on = 0;
    // An extended key comes as two codes, 0 and then 72. The sequence takes one code to end, so
    // the second must still be there for the next reader.
    machine.key_at_ms(9000, 0, 72);
    play_title_sequence();
    ASSERT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), 72);
    EXPECT_EQ(kbhit(), 0);
}

TEST_P(TitleSequence, FirstButtonDoesNotEndIt) {
    sound_on = 0;
    // Right shift goes down during the wait on both adapters. Had it ended the sequence, the clock
    // would stand near 7000 ms instead of 9000.
    machine.shift_at_ms(7000, pc::SHIFT_RIGHT);
    machine.key_at_ms(9000, 'z');
    play_title_sequence();
    EXPECT_GE(pc::now_ns(), 9000 * MS);
}

TEST_P(TitleSequence, SilentWithSoundOff) {
    sound_on = 0;
    machine.key_at_ms(9000, 'z');
    play_title_sequence();
    // Events that switch the speaker off are allowed here; just a tone counts as a failure.
    for (const pc::SpeakerEvent& event : machine.backend.speaker)
        EXPECT_FALSE(event.on) << "a tone at " << seconds(event.at_ns) << " s";
}

TEST_P(TitleSequence, ChirpsRiseThroughEveryToneOfTheirPass) {
    sound_on = 1;
    machine.key_at_ms(12000, 'z');
    play_title_sequence();

    const std::vector<pc::SpeakerEvent>& events = machine.backend.speaker;
    std::size_t next = 0;
    for (int pass = 1; pass <= 5; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const std::size_t first = next;
        // A chirp is an unbroken run of "on" events, and the "off" event after it marks its end.
        // The check that next is in range must come before events[next] is read for the duration.
        while (next < events.size() && events[next].on)
            ++next;
        ASSERT_LT(next, events.size());
        // One speaker change for every new timer divisor the sweep reaches.
        const int steps = 550 * pass - 2;
        // Neighbouring high tones can share a divisor: with the PC timer's 1.193 MHz clock, 3998
        // and 3999 Hz both give 298. The set counts such tones once, matching a recording of
        // changes.
        std::set<std::uint16_t> divisors;
        for (int tone_hz = 250 * pass + 2; tone_hz <= 800 * pass - 1; ++tone_hz)
            divisors.insert(std::uint16_t(pc::PIT_HZ / unsigned(tone_hz)));
        ASSERT_EQ(next - first, divisors.size());
        EXPECT_EQ(events[first].pit_divisor, pc::PIT_HZ / unsigned(250 * pass + 2));
        EXPECT_EQ(events[next - 1].pit_divisor, pc::PIT_HZ / unsigned(800 * pass - 1));
        for (std::size_t i = first + 1; i < next; ++i)
            ASSERT_LE(events[i].pit_divisor, events[i - 1].pit_divisor) << "falling at " << i;
        // The sweep lasts as long as its speaker calls, then the tone is held 15 ms.
        const double sweep_ms = double(events[next].at_ns - events[first].at_ns) / double(MS);
        // Each tone costs 0.020 ms, so pass 1 lasts 548 * 0.020 + 15 = 25.96 ms, measured from its
        // first tone to the "off" event.
        EXPECT_NEAR(sweep_ms, steps * 0.020 + 15.0, 0.1);
        // Steps over the "off" event, so the next pass begins at its own first tone.
        ++next;
    }
}

TEST_P(TitleSequence, NamePassesGrowOnEgaAndBlinkOnCga) {
    sound_on = 0;
    machine.key_at_ms(9000, 'z');
    std::vector<Snapshot> after_pass;
    const std::uint64_t pass_ms = GetParam().name_wait_ms + 15 + 30;
    // Each snapshot is taken 5 ms into the 15 ms chirp hold, when the name is drawn and the gap
    // has not begun. On EGA that is at 80, 200, 320 ms and so on; on CGA at 255, 550, 845 ms.
    for (std::uint64_t pass = 0; pass < 5; ++pass)
        machine.at_ms(pass * pass_ms + GetParam().name_wait_ms + 5,
                      [&] { after_pass.push_back(snapshot()); });
    play_title_sequence();
    ASSERT_EQ(after_pass.size(), 5u);
    for (int pass = 1; pass <= 5; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const Snapshot& shot = after_pass[std::size_t(pass - 1)];
        if (ega()) {
            // The size equals the pass number, while the place moves left and down: pass 1 stands
            // at (75, 5) and pass 5 at (-45, 45), beginning left of the screen. The colours run
            // from 11 to 15.
            const int x = 80 - 5 * pass * pass;
            const int y = pass * (pass + 4);
            const TextCheck check =
                check_text(shot, x, y, pass, "The Kelvox Team", std::uint8_t(10 + pass));
            EXPECT_GT(check.glyph_pixels, 0);
            EXPECT_EQ(check.mismatches, 0);
        } else {
            // The box covers the 15 characters of the name at size 3, each 24 by 24 pixels. Odd
            // passes draw the name in colour 0, so after an even pass no pixel of that colour may
            // remain in it.
            const int name_pixels = count_colour(shot, 50, 10, 50 + 15 * 24, 10 + 24, 0);
            if (pass % 2 == 1) {
                EXPECT_EQ(check_text(shot, 50, 10, 3, "The Kelvox Team", 0).mismatches, 0);
            } else {
                EXPECT_EQ(name_pixels, 0) << "wiped out in colour 1";
            }
        }
    }
}

// Where a text stands: EGA x, y, size, colour; CGA x, y, size (colour 0).
struct Placed {
    const char* text;
    int ega_x, ega_y, ega_size, ega_colour;
    int cga_x, cga_y, cga_size;
};

TEST_P(TitleSequence, FinalScreenShowsTheGameNameTagLineAndNotices) {
    sound_on = 0;
    Snapshot final_screen;
    machine.at_ms(9000, [&] { final_screen = snapshot(); });
    machine.key_at_ms(9000, 'z');
    play_title_sequence();
    ASSERT_TRUE(final_screen.graphics);

    const Placed texts[] = {
        {"KELVOX", 15, 110, 13, 0, 40, 59, 12},
        {"PRESENTS", 260, 80, 2, 5, 290, 40, 1},
        {"more than the mind can handle!", 84, 215, 2, 14, 84, 146, 2},
        {"This game is yours to copy", 35, 290, 1, 3, 35, 165, 1},
        {" AT NO CHARGE.", 244, 290, 1, 4, 244, 165, 1},
        {" Details on the closing screen.", 356, 290, 1, 3, 356, 165, 1},
        {"(C) The Kelvox Team, All Rights Reserved.", 150, 310, 1, 2, 150, 173, 1},
        {"12 Pixel Lane, Unit 404", 229, 319, 1, 2, 229, 181, 1},
        {"Upper Wormsby, KV 01987", 226, 328, 1, 2, 226, 189, 1},
    };
    for (const Placed& text : texts) {
        SCOPED_TRACE(text.text);
        const TextCheck check =
            ega() ? check_text(final_screen, text.ega_x, text.ega_y, text.ega_size, text.text,
                               std::uint8_t(text.ega_colour))
                  : check_text(final_screen, text.cga_x, text.cga_y, text.cga_size, text.text, 0);
        EXPECT_GT(check.glyph_pixels, 0);
        EXPECT_EQ(check.mismatches, 0);
    }
}

TEST_P(TitleSequence, WaitRecoloursTheGameNameOnEgaOnly) {
    sound_on = 0;
    const std::uint64_t animation_ms = silent_animation_ms(GetParam());
    machine.key_at_ms(animation_ms + 3000, 'z');
    Snapshot animation;
    machine.at_ms(10, [&] { animation = snapshot(); });
    std::vector<std::uint32_t> waiting_backgrounds;
    // Sampling every 5 ms looks about three times at each 15 ms step, so short-lived colours are
    // not missed. It gives 599 samples, starting when the first wait colour must already be set.
    for (std::uint64_t t = animation_ms + 5; t < animation_ms + 3000; t += 5)
        machine.at_ms(t, [&] { waiting_backgrounds.push_back(pc::palette_rgb(0)); });
    play_title_sequence();
    ASSERT_GT(waiting_backgrounds.size(), 100u);

    if (ega()) {
        EXPECT_EQ(animation.background_rgb, animation.palette[15]) << "white behind the animation";
        // Holds the RGB values of palette entries 2 to 14, the end pointer being exclusive. White,
        // entry 15, is left out, so a background that stayed as in the animation would fail.
        const std::set<std::uint32_t> allowed(animation.palette + 2, animation.palette + 15);
        std::set<std::uint32_t> seen(waiting_backgrounds.begin(), waiting_backgrounds.end());
        EXPECT_GE(seen.size(), 10u);
        for (std::uint32_t rgb : seen)
            EXPECT_TRUE(allowed.count(rgb)) << std::hex << rgb;
    } else {
        for (std::uint32_t rgb : waiting_backgrounds)
            ASSERT_EQ(rgb, waiting_backgrounds.front());
    }
}

TEST_P(TitleSequence, WaitPlaysRandomTonesWithSoundOn) {
    sound_on = 1;
    machine.key_at_ms(15000, 'z');
    play_title_sequence();
    // The last 100 tones belong to the wait, one every 15 ms (rarely none: a tone of 18 Hz or
    // less, or the same divisor again), from 0 to 23,999 Hz.
    const std::vector<pc::SpeakerEvent>& events = machine.backend.speaker;
    ASSERT_GT(events.size(), 101u);
    EXPECT_FALSE(events.back().on) << "silent after the key";
    // The last event is the "off" after the key, so the 100 tones before it start 101 from the
    // end. The loop's i + 1 keeps that "off" event out.
    const std::size_t first = events.size() - 101;
    double lowest_hz = 1e9;
    double highest_hz = 0;
    for (std::size_t i = first; i + 1 < events.size(); ++i) {
        ASSERT_TRUE(events[i].on);
        lowest_hz = std::min(lowest_hz, pc::pit_frequency_hz(events[i].pit_divisor));
        highest_hz = std::max(highest_hz, pc::pit_frequency_hz(events[i].pit_divisor));
        if (i > first) {
            const double gap_ms = double(events[i].at_ns - events[i - 1].at_ns) / double(MS);
            // A skipped tone gives a gap of 30 ms, which leaves remainder 0. A gap may run
            // slightly over a multiple of 15 but not under it: 15.02 leaves 0.02, while 14.98
            // leaves 14.98.
            EXPECT_NEAR(std::fmod(gap_ms, 15.0), 0.0, 0.1) << "gap " << gap_ms << " ms";
        }
    }
    const double span_ms = double(events[events.size() - 2].at_ns - events[first].at_ns) / 1e6;
    // A hundred tones have 99 gaps, 1485 ms if none is skipped; the extra tenth leaves room for
    // about nine skipped tones.
    EXPECT_LT(span_ms, 99 * 15.0 * 1.1);
    // An eighth of the range lies below 3000 Hz and a sixth above 20,000, so 100 evenly spread
    // tones are all but certain to reach both.
    EXPECT_LT(lowest_hz, 3000.0);
    EXPECT_GT(highest_hz, 20000.0);
}

TEST_P(TitleSequence, WaitDrawsTheColourBeforeTheToneOnEgaAndOnlyTheToneOnCga) {
    sound_on = 1;
    dos::srand(4321);
    machine.key_at_ms(15000, 'z');
    play_title_sequence();

    // The wait's tones follow the warble's nosound and end with the last one.
    const std::vector<pc::SpeakerEvent>& events = machine.backend.speaker;
    ASSERT_GT(events.size(), 2u);
    ASSERT_FALSE(events.back().on);
    std::size_t start = events.size() - 1;
    // Walks back over the final run of tones to the "off" before it. The length check that follows
    // also keeps the six reads below in range.
    while (start > 0 && events[start - 1].on)
        --start;
    ASSERT_GT(events.size() - start, 100u);
    std::vector<int> first_hz;
    for (std::size_t i = start; i < start + 6; ++i)
        first_hz.push_back(int(std::lround(pc::pit_frequency_hz(events[i].pit_divisor))));
    EXPECT_EQ(first_hz, GetParam().first_wait_tones_hz);
}

} // namespace
