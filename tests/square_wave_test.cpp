/*
 * The tests queue tone changes on a pc::SquareWave by sample position, which may be fractional,
 * then render it into a buffer and measure the samples. Timing is judged from where the signal is
 * loud or first turns negative, silence by exact zeros, and aliasing by a Fourier transform of a
 * steady stretch of tone. Every change is queued before the first render, since rendering moves
 * the wave on through its samples.
 */
#include "platform/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double RATE_HZ = 48000.0;
constexpr float AMPLITUDE = 0.25f;

std::vector<float> render(pc::SquareWave& wave, std::size_t count) {
    std::vector<float> out(count);
    wave.render(out);
    return out;
}

// First and last sample louder than half the amplitude: where the band-limited on and off steps
// cross their middle.
std::pair<long, long> sounding_span(const std::vector<float>& samples) {
    // -1 stands for no loud sample yet, so a silent buffer gives {-1, -1}.
    long first = -1;
    long last = -1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > AMPLITUDE / 2) {
            if (first < 0) {
                first = long(i);
            }
            last = long(i);
        }
    }
    return {first, last};
}

TEST(SquareWave, TwoMillisecondToneLastsTwoMillisecondsOfSamples) {
    // 0.002 s at 48000 Hz is 96 samples.
    const double tone_samples = 0.002 * RATE_HZ;
    for (const double start : {200.0, 200.25, 200.5, 200.75, 333.9}) {
        for (const double tone_hz : {700.0, 2500.0, 5000.0}) {
            SCOPED_TRACE(testing::Message() << "start " << start << " tone " << tone_hz);
            pc::SquareWave wave(RATE_HZ, AMPLITUDE);
            wave.change(start, true, tone_hz);
            wave.change(start + tone_samples, false, 0.0);
            const auto [first, last] = sounding_span(render(wave, 1000));
            EXPECT_NEAR(double(first), start, 1.0);
            // last is the index of a loud sample itself, so the length needs the + 1.
            EXPECT_NEAR(double(last + 1 - first), tone_samples, 1.0);
        }
    }
}

TEST(SquareWave, FrequencyChangesAtItsSample) {
    // The first edge after a change comes half a period of the new tone later.
    pc::SquareWave wave(RATE_HZ, AMPLITUDE);
    wave.change(100.0, true, 100.0);  // half period 240 samples
    wave.change(150.0, true, 1000.0); // half period 24 samples
    const auto out = render(wave, 400);
    // Without the second change the first edge would fall at 100 + 240 = 340. With it, the edge
    // comes at 150 + 24 = 174.
    const auto below = std::find_if(out.begin() + 100, out.end(), [](float s) { return s < 0; });
    EXPECT_NEAR(double(below - out.begin()), 174.0, 1.0);
}

TEST(SquareWave, SilentWithoutATone) {
    pc::SquareWave wave(RATE_HZ, AMPLITUDE);
    wave.change(10.0, true, 440.0);
    wave.change(500.0, false, 0.0);
    const auto out = render(wave, 2000);
    // The 100 samples after the tone ends are skipped, which leaves the band-limited off step room
    // to settle to exact zero.
    for (std::size_t i = 600; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    }
}

// Magnitude of a Hann-windowed spectrum at each bin.
std::vector<double> spectrum(const std::vector<float>& samples) {
    const std::size_t n = samples.size();
    std::vector<double> magnitude(n / 2);
    for (std::size_t bin = 0; bin < n / 2; ++bin) {
        double re = 0.0;
        double im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double window =
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n));
            // Reducing bin * i modulo n in integers keeps the angle below one full turn, so cos
            // and sin lose no precision at large products.
            const double phase = 2.0 * std::numbers::pi * double(bin * i % n) / double(n);
            re += window * samples[i] * std::cos(phase);
            im -= window * samples[i] * std::sin(phase);
        }
        magnitude[bin] = std::hypot(re, im);
    }
    return magnitude;
}

TEST(SquareWave, HighToneAliasesStayFarBelowTheTone) {
    // A 20 kHz square wave has harmonics at 60, 100, 140 kHz... that fold back to 12, 4, 4 kHz.
    const double tone_hz = 1193181.0 / 60.0;
    pc::SquareWave wave(RATE_HZ, AMPLITUDE);
    wave.change(0.0, true, tone_hz);
    // These 1000 samples are thrown away to keep the tone's onset out of the measured block.
    render(wave, 1000);
    const auto magnitude = spectrum(render(wave, 4096));
    const double bin_hz = RATE_HZ / 4096.0;
    const auto tone_bin = std::size_t(std::lround(tone_hz / bin_hz));
    double tone = 0.0;
    double loudest_alias = 0.0;
    for (std::size_t bin = 0; bin < magnitude.size(); ++bin) {
        // The tone lies near bin 1697 and the window spreads it over its neighbours, so bins 1693
        // to 1701 count as tone and the rest as alias.
        if (bin + 4 >= tone_bin && bin <= tone_bin + 4) {
            tone = std::max(tone, magnitude[bin]);
        } else {
            loudest_alias = std::max(loudest_alias, magnitude[bin]);
        }
    }
    ASSERT_GT(tone, 0.0);
    EXPECT_LT(20.0 * std::log10(loudest_alias / tone), -40.0);
}

} // namespace
