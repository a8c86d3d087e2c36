// The PC speaker as a band-limited square wave: every step of the wave is a band-limited step,
// so that tones near or above half the sample rate leave no audible aliases.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace pc {

class SquareWave {
  public:
    // Half the length of a band-limited step, in samples: the look-ahead a change needs.
    static constexpr int STEP_HALF_SAMPLES = 16;

    SquareWave(double sample_rate_hz, float amplitude);

    // The speaker turns on at tone_hz (or changes to it) or off, at a fractional position on the
    // output's sample count. Changes come in order; one earlier than the next sample to be made
    // final plus STEP_HALF_SAMPLES is moved there.
    void change(double at_sample, bool on, double tone_hz);
    // The next samples of the output.
    void render(std::span<float> out);
    std::uint64_t samples_rendered() const { return emitted_; }

  private:
    struct Change {
        double at_sample;
        bool on;
        double tone_hz;
    };
    static constexpr int RING_SAMPLES = 4 * STEP_HALF_SAMPLES;

    void step(double at_sample, float height);
    float next_sample();

    double sample_rate_hz_;
    float amplitude_;
    std::vector<float> step_table_; // band-limited step from -HALF to +HALF samples
    std::deque<Change> changes_;
    std::array<float, RING_SAMPLES> ring_{};
    std::uint64_t instant_ = STEP_HALF_SAMPLES; // next sample instant whose level is settled
    std::uint64_t emitted_ = 0;
    bool on_ = false;
    float level_ = 0.0f;
    double half_period_samples_ = 0.0;
    double next_edge_ = 0.0;
};

} // namespace pc
