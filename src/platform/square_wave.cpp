#include "platform/square_wave.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pc {
namespace {

// Table points per sample of the band-limited step.
constexpr int STEP_TABLE_PER_SAMPLE = 64;
// Integration points per table point while the table is built.
constexpr int INTEGRATION_PER_POINT = 8;
// Cut-off of the step's low-pass as a share of the sample rate: the Blackman window's transition
// band then ends near half the sample rate, where aliases would fold back.
constexpr double CUTOFF_SHARE = 0.42;

std::vector<float> band_limited_step() {
    constexpr int half = SquareWave::STEP_HALF_SAMPLES;
    constexpr int points = 2 * half * STEP_TABLE_PER_SAMPLE + 1;
    constexpr double dt = 1.0 / (STEP_TABLE_PER_SAMPLE * INTEGRATION_PER_POINT);
    const auto impulse = [](double t) {
        const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * t / half) +
                              0.08 * std::cos(2.0 * std::numbers::pi * t / half);
        const double sinc =
            t == 0.0 ? 2.0 * CUTOFF_SHARE
                     : std::sin(2.0 * std::numbers::pi * CUTOFF_SHARE * t) / (std::numbers::pi * t);
        return window * sinc;
    };
    std::vector<double> integral(points, 0.0);
    double sum = 0.0;
    for (int i = 1; i < points; ++i) {
        const double start = -half + double(i - 1) / STEP_TABLE_PER_SAMPLE;
        for (int k = 0; k < INTEGRATION_PER_POINT; ++k) {
            sum += impulse(start + (k + 0.5) * dt) * dt;
        }
        integral[i] = sum;
    }
    std::vector<float> table(points);
    for (int i = 0; i < points; ++i) {
        table[i] = float(integral[i] / sum);
    }
    return table;
}

} // namespace

SquareWave::SquareWave(double sample_rate_hz, float amplitude)
    : sample_rate_hz_(sample_rate_hz), amplitude_(amplitude), step_table_(band_limited_step()) {}

void SquareWave::change(double at_sample, bool on, double tone_hz) {
    changes_.push_back({at_sample, on, tone_hz});
}

// Adds a step of the given height at a position within the last sample interval: the samples
// around it get the band-limited step in place of the sharp one.
void SquareWave::step(double at_sample, float height) {
    const double first = double(instant_) - STEP_HALF_SAMPLES;
    for (int k = 0; k < 2 * STEP_HALF_SAMPLES; ++k) {
        const double x = first + k - at_sample; // from the step, in samples
        const double table_pos = (x + STEP_HALF_SAMPLES) * STEP_TABLE_PER_SAMPLE;
        const auto index = std::size_t(std::clamp(table_pos, 0.0, double(step_table_.size() - 2)));
        const double frac = table_pos - double(index);
        const double smooth =
            step_table_[index] + (step_table_[index + 1] - step_table_[index]) * frac;
        const double sharp = x >= 0.0 ? 1.0 : 0.0;
        ring_[(std::uint64_t(first) + k) % RING_SAMPLES] += float(height * (smooth - sharp));
    }
}

float SquareWave::next_sample() {
    const double now = double(instant_);
    for (;;) {
        const double change_at = changes_.empty()
                                     ? std::numeric_limits<double>::infinity()
                                     : std::max(changes_.front().at_sample, now - 1.0 + 1e-9);
        const double edge_at = on_ ? next_edge_ : std::numeric_limits<double>::infinity();
        if (change_at > now && edge_at > now) {
            break;
        }
        if (change_at <= edge_at) {
            const Change c = changes_.front();
            changes_.pop_front();
            if (c.on && c.tone_hz > 0.0) {
                half_period_samples_ = sample_rate_hz_ / (2.0 * c.tone_hz);
                next_edge_ = change_at + half_period_samples_;
                if (!on_) {
                    on_ = true;
                    step(change_at, amplitude_);
                    level_ = amplitude_;
                }
            } else if (!c.on && on_) {
                on_ = false;
                step(change_at, -level_);
                level_ = 0.0f;
            }
        } else {
            step(edge_at, -2.0f * level_);
            level_ = -level_;
            next_edge_ += half_period_samples_;
        }
    }
    ring_[instant_ % RING_SAMPLES] += level_;
    ++instant_;
    const std::size_t out = emitted_ % RING_SAMPLES;
    const float sample = ring_[out];
    ring_[out] = 0.0f;
    ++emitted_;
    return sample;
}

void SquareWave::render(std::span<float> out) {
    for (float& sample : out) {
        sample = next_sample();
    }
}

} // namespace pc
