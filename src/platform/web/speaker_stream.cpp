#include "platform/web/speaker_stream.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/web/page.h"

namespace web {
namespace {

// A moderate loudness for a square wave, which sounds loud at any level.
constexpr float SPEAKER_AMPLITUDE = 0.2f;
// Samples after the speaker turns off that still carry the band-limited step.
constexpr double STEP_TAIL_SAMPLES = 4.0 * pc::SquareWave::STEP_HALF_SAMPLES;
// At most this much sound is made at once, after a page that was held up.
constexpr double MOST_SECONDS_AT_ONCE = 0.25;
constexpr double NS_PER_S = 1e9;

} // namespace

bool SpeakerStream::open() {
    if (wave_ == nullptr) {
        rate_hz_ = page::audio_rate_hz();
        if (rate_hz_ > 0) {
            wave_ = std::make_unique<pc::SquareWave>(double(rate_hz_), SPEAKER_AMPLITUDE);
        }
    }
    return wave_ != nullptr;
}

// A silent wave, or one that fell behind the output (a page held up) or ran ahead of it (an output
// that was suspended), goes on from the lead.
void SpeakerStream::catch_up(double frame_now) {
    const double next = base_frame_ + double(wave_->samples_rendered());
    const double lead = lead_frame(frame_now);
    if (!sounding() || next < frame_now || next > lead + MOST_SECONDS_AT_ONCE * rate_hz_) {
        base_frame_ = lead - double(wave_->samples_rendered());
    }
}

double SpeakerStream::lead_frame(double frame_now) const {
    return std::floor(frame_now + double(LEAD_NS) * rate_hz_ / NS_PER_S);
}

// The samples from the next one up to the output's sample end_frame, at most
// MOST_SECONDS_AT_ONCE of them.
void SpeakerStream::hand_over(double end_frame) {
    const double next = base_frame_ + double(wave_->samples_rendered());
    const double count = std::min(end_frame - next, MOST_SECONDS_AT_ONCE * rate_hz_);
    if (count < 1.0) {
        return;
    }
    samples_.resize(std::size_t(count));
    wave_->render(std::span<float>(samples_));
    page::audio_samples(samples_.data(), int(samples_.size()), next);
}

void SpeakerStream::change(std::int64_t at_ns, std::int64_t now_ns, bool on, double tone_hz) {
    if (!open()) {
        return;
    }
    const double frame_now = page::audio_frame_now();
    catch_up(frame_now);
    const double ahead = double(std::max<std::int64_t>(0, at_ns - now_ns) + LEAD_NS);
    const double at_sample = frame_now + ahead * rate_hz_ / NS_PER_S - base_frame_;
    wave_->change(at_sample, on, tone_hz);
    on_ = on;
    if (!on) {
        quiet_from_ = at_sample + STEP_TAIL_SAMPLES;
    }
}

bool SpeakerStream::sounding() const {
    return wave_ != nullptr && (on_ || double(wave_->samples_rendered()) < quiet_from_);
}

void SpeakerStream::pump() {
    if (!sounding()) {
        return;
    }
    const double frame_now = page::audio_frame_now();
    catch_up(frame_now);
    hand_over(lead_frame(frame_now));
}

// A pumping interval to spare: a wait shorter than that wakes no earlier for the sound anyway, and
// the next change, however the output's clock wavers, comes after the samples handed over.
std::int64_t SpeakerStream::hand_over_still(std::int64_t still_ns) {
    if (!sounding()) {
        return still_ns;
    }
    const double frame_now = page::audio_frame_now();
    catch_up(frame_now);
    double end_frame =
        lead_frame(frame_now) + double(still_ns - PUMP_INTERVAL_NS) * rate_hz_ / NS_PER_S;
    if (!on_) {
        end_frame = std::min(end_frame, std::ceil(base_frame_ + quiet_from_));
    }
    hand_over(end_frame);
    const double next = base_frame_ + double(wave_->samples_rendered());
    return std::int64_t((next - frame_now) * NS_PER_S / rate_hz_) - (LEAD_NS - PUMP_INTERVAL_NS);
}

} // namespace web
