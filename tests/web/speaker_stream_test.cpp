// The page's speaker samples on an output played by a clock the test moves: samples made ahead
// of a wait the speaker cannot change in are the very ones pumped during it, never late.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/web/page.h"
#include "platform/web/speaker_stream.h"

namespace {

constexpr int RATE_HZ = 48'000;
constexpr int QUANTUM_FRAMES = 128; // the output's clock moves by whole render quanta
constexpr std::int64_t MS = 1'000'000;
constexpr std::int64_t QUANTUM_NS = std::int64_t(QUANTUM_FRAMES) * 1'000'000'000 / RATE_HZ;
constexpr double FRAMES_PER_NS = RATE_HZ / 1e9;
constexpr std::int64_t PUMP_STEP_NS = 2 * MS; // the backend pumps at most this often
constexpr std::int64_t MARGIN_NS =
    web::SpeakerStream::LEAD_NS - web::SpeakerStream::PUMP_INTERVAL_NS;

// The output: what it was handed, by frame, and the page's clock that plays it.
struct Output {
    std::int64_t now_ns = 0;
    std::vector<float> frames = std::vector<float>(10 * RATE_HZ, 0.0f);
    std::vector<bool> handed = std::vector<bool>(10 * RATE_HZ, false);
    double end_frame = 0.0;
    double frame_now() const {
        return double(now_ns * RATE_HZ / 1'000'000'000 / QUANTUM_FRAMES * QUANTUM_FRAMES);
    }
};
Output* output = nullptr;

} // namespace

namespace web::page {

int audio_rate_hz() {
    return RATE_HZ;
}

double audio_frame_now() {
    return output->frame_now();
}

void audio_samples(const float* samples, int count, double first_frame) {
    ASSERT_GE(first_frame, output->frame_now()) << "samples handed over after their time";
    for (int i = 0; i < count; ++i) {
        const auto frame = std::size_t(first_frame) + std::size_t(i);
        ASSERT_FALSE(output->handed[frame]) << "frame " << frame << " handed over twice";
        output->handed[frame] = true;
        output->frames[frame] = samples[i];
    }
    output->end_frame = std::max(output->end_frame, first_frame + count);
}

} // namespace web::page

namespace {

// The program sets the speaker, then waits wait_ms in the graphics mode.
struct Step {
    bool on;
    double tone_hz;
    std::int64_t wait_ms;
};

struct Played {
    std::vector<float> frames;
    int wakes = 0;
};

// The graphics mode's wait as the backend sleeps it: handing over what is still first, or only
// pumping every interval.
Played play(const std::vector<Step>& steps, bool hand_over_still) {
    Output out;
    output = &out;
    web::SpeakerStream stream;
    Played played;
    std::int64_t last_pump_ns = -PUMP_STEP_NS;
    double sound_from_frame = 0.0;
    for (const Step& step : steps) {
        if (step.on && !stream.sounding()) {
            sound_from_frame =
                out.frame_now() + double(web::SpeakerStream::LEAD_NS) * FRAMES_PER_NS;
        }
        stream.change(out.now_ns, out.now_ns, step.on, step.tone_hz);
        // The wait meets the page's clock first, which pumps as every look around does.
        if (out.now_ns - last_pump_ns >= PUMP_STEP_NS) {
            last_pump_ns = out.now_ns;
            stream.pump();
        }
        const std::int64_t target = out.now_ns + step.wait_ms * MS;
        while (out.now_ns < target) {
            std::int64_t pump_in = web::SpeakerStream::PUMP_INTERVAL_NS;
            if (hand_over_still) {
                pump_in = stream.hand_over_still(target - out.now_ns);
            }
            std::int64_t wake = target;
            if (stream.sounding()) {
                wake = std::min(wake, out.now_ns + std::max(pump_in, PUMP_STEP_NS));
            }
            out.now_ns = wake;
            ++played.wakes;
            // From the first sample the sound needs, the output holds at least the margin.
            const double margin_end =
                out.frame_now() + double(MARGIN_NS - QUANTUM_NS) * FRAMES_PER_NS;
            if (stream.sounding() && margin_end > sound_from_frame) {
                EXPECT_GE(out.end_frame, margin_end) << "the lead ran short at " << out.now_ns;
            }
            if (out.now_ns - last_pump_ns >= PUMP_STEP_NS) {
                last_pump_ns = out.now_ns;
                stream.pump();
            }
        }
    }
    output = nullptr;
    played.frames = out.frames;
    return played;
}

struct Pattern {
    const char* name;
    std::vector<Step> steps;
};

// The title's final wait, a tick's click, a tone held past the most made at once, a falling
// sweep of short waits, and waits shorter than a pumping interval.
const std::vector<Pattern> PATTERNS = {
    {"flicker",
     {{true, 880, 15}, {true, 1'500, 15}, {true, 11'000, 15}, {true, 330, 15}, {false, 0, 40}}},
    {"click", {{true, 1'000, 2}, {false, 0, 380}, {true, 1'000, 2}, {false, 0, 380}}},
    {"held tone", {{true, 440, 600}, {false, 0, 100}}},
    {"sweep",
     {{true, 1'000, 33},
      {false, 0, 0},
      {true, 930, 31},
      {false, 0, 0},
      {true, 860, 28},
      {false, 0, 50}}},
    {"short waits",
     {{true, 2'000, 3}, {true, 2'100, 5}, {false, 0, 1}, {true, 900, 7}, {false, 0, 30}}},
};

TEST(SpeakerStream, StillWaitsHandOverThePumpedSamplesEarlyWithFewerWakes) {
    for (const Pattern& pattern : PATTERNS) {
        SCOPED_TRACE(pattern.name);
        const Played pumped = play(pattern.steps, false);
        const Played still = play(pattern.steps, true);
        ASSERT_EQ(pumped.frames.size(), still.frames.size());
        EXPECT_EQ(0, std::memcmp(pumped.frames.data(), still.frames.data(),
                                 pumped.frames.size() * sizeof(float)));
        EXPECT_TRUE(std::any_of(still.frames.begin(), still.frames.end(),
                                [](float f) { return f != 0.0f; }));
        EXPECT_LE(still.wakes, pumped.wakes);
    }
    EXPECT_LT(play(PATTERNS[0].steps, true).wakes, play(PATTERNS[0].steps, false).wakes / 1.5);
}

} // namespace
