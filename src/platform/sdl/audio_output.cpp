#include "platform/sdl/audio_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

namespace sdl {
namespace {

constexpr int WANTED_RATE_HZ = 48000;
// Samples per device callback: small, for a short fixed latency.
constexpr Uint16 WANTED_BUFFER_SAMPLES = 256;
// A moderate loudness for a square wave, which sounds loud at any level.
constexpr float SPEAKER_AMPLITUDE = 0.2f;
// Room for the callbacks' jitter and a program running a little late.
constexpr std::int64_t LEAD_MARGIN_NS = 3'000'000;
// Callbacks further than this from where they were expected restart the sample clock.
constexpr std::int64_t RESYNC_NS = 40'000'000;
// The sample clock follows the callbacks: a share of each one's timing error moves the clock, a
// smaller share its rate, so that jitter is smoothed out and a device that runs fast or slow
// (the disk driver's whole milliseconds) is followed without a lasting offset.
constexpr double CLOCK_PHASE_GAIN = 1.0 / 16;
constexpr double CLOCK_RATE_GAIN = 1.0 / 256;
constexpr double NS_PER_S = 1e9;

} // namespace

bool AudioOutput::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (!open_device()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    subsystem_ = true;
    return true;
}

// A fresh wave and sample clock each time: the speaker was off, and the device may be another.
bool AudioOutput::open_device() {
    SDL_AudioSpec wanted{};
    wanted.freq = WANTED_RATE_HZ;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = WANTED_BUFFER_SAMPLES;
    wanted.callback = &AudioOutput::callback;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        return false;
    }
    rate_hz_ = got.freq;
    wave_ = std::make_unique<pc::SquareWave>(double(rate_hz_), SPEAKER_AMPLITUDE);
    const double buffer_s = double(got.samples) / rate_hz_;
    device_buffer_ns_ = std::int64_t(buffer_s * NS_PER_S);
    lead_ns_ = std::int64_t((double(got.samples) + pc::SquareWave::STEP_HALF_SAMPLES) / rate_hz_ *
                            NS_PER_S) +
               LEAD_MARGIN_NS;
    clock_set_ = false;
    onsets_.clear();
    silent_since_ns_ = host_now_ns();
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void AudioOutput::speaker_change(std::int64_t host_ns, bool on, double tone_hz) {
    if (!subsystem_) {
        return;
    }
    if (device_ == 0) {
        if (!on || host_ns < retry_from_ns_) {
            return; // silent already, or no device a moment ago
        }
        if (!open_device()) {
            retry_from_ns_ = host_ns + IDLE_CLOSE_NS;
            return;
        }
    }
    silent_since_ns_ = on ? std::nullopt : std::optional(host_ns);
    const std::lock_guard lock(mutex_);
    pending_.push_back({host_ns, on, tone_hz});
}

void AudioOutput::rest_if_idle(std::int64_t now_ns) {
    if (device_ != 0 && silent_since_ns_ && now_ns - *silent_since_ns_ >= IDLE_CLOSE_NS) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        const std::lock_guard lock(mutex_);
        pending_.clear();
    }
}

void AudioOutput::callback(void* self, Uint8* stream, int length) {
    static_cast<AudioOutput*>(self)->fill(reinterpret_cast<float*>(stream),
                                          length / int(sizeof(float)));
}

// The samples of one callback stand for the host time lead_ns_ before the callback, so that every
// change stamped in that time has arrived: a change at host time t becomes the sample that the
// device plays at t + lead_ns_ + the device's buffer.
void AudioOutput::fill(float* out, int count) {
    const std::int64_t now = host_now_ns();
    const double error_ns = double(now - expected_callback_ns_);
    if (!clock_set_ || std::abs(error_ns) > double(RESYNC_NS)) {
        expected_callback_ns_ = now;
        sample_ns_ = NS_PER_S / rate_hz_;
        clock_set_ = true;
    } else {
        expected_callback_ns_ += std::int64_t(error_ns * CLOCK_PHASE_GAIN);
        sample_ns_ += error_ns * CLOCK_RATE_GAIN / count;
    }
    const std::int64_t first_sample_ns = expected_callback_ns_ - lead_ns_;
    const double first_sample = double(wave_->samples_rendered());
    {
        const std::lock_guard lock(mutex_);
        taken_.swap(pending_);
    }
    for (const Change& change : taken_) {
        const double at = first_sample + double(change.host_ns - first_sample_ns) / sample_ns_;
        wave_->change(at, change.on, change.tone_hz);
        if (change.on) {
            onsets_.push_back({at, change.host_ns});
        }
    }
    taken_.clear();
    wave_->render(std::span<float>(out, std::size_t(count)));
    const float gain = gain_;
    if (gain != 1.0f) {
        std::for_each(out, out + count, [gain](float& sample) { sample *= gain; });
    }
    while (!onsets_.empty() && onsets_.front().at_sample < first_sample + count) {
        const double offset = std::max(0.0, onsets_.front().at_sample - first_sample);
        last_onset_sent_ns_ = now + std::int64_t(offset * sample_ns_);
        last_onset_stamp_ns_ = onsets_.front().stamp_ns;
        onsets_.pop_front();
    }
    expected_callback_ns_ += std::int64_t(double(count) * sample_ns_);
}

} // namespace sdl
