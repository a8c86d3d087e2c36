// The speaker's sound on the host's audio device: changes stamped in host time are played a fixed
// latency later, at their exact sample. A device left silent is closed, as its thread goes on
// waking to play silence, and opened again for the next sound.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/square_wave.h"

namespace sdl {

class AudioOutput {
  public:
    // Device closed after this long with the speaker off.
    static constexpr std::int64_t IDLE_CLOSE_NS = 2'000'000'000;

    // Opens the default device; false (and silence) when there is none.
    bool open();
    void close();
    ~AudioOutput() { close(); }

    // Program thread, from here on: the speaker changes at host time host_ns; a device closed
    // while idle opens again first.
    void speaker_change(std::int64_t host_ns, bool on, double tone_hz);
    // Program thread: closes the device once the speaker has been off IDLE_CLOSE_NS at host time
    // now_ns.
    void rest_if_idle(std::int64_t now_ns);
    // Any thread: every sample from the next callback on is multiplied by gain, 0 (silence) to 1
    // (the full loudness, the default).
    void set_gain(float gain) { gain_ = gain; }
    // Whether the device is open now (closed while idle, or none).
    bool device_open() const { return device_ != 0; }

    // For measurements: host time at which the latest onset's first sample leaves for the
    // device, and the host time it was stamped with (0 before any).
    std::int64_t last_onset_sent_ns() const { return last_onset_sent_ns_; }
    std::int64_t last_onset_stamp_ns() const { return last_onset_stamp_ns_; }
    // Time between a change's stamp and its sample leaving for the device.
    std::int64_t lead_ns() const { return lead_ns_; }
    // Time a sample spends in the device's buffer after that.
    std::int64_t device_buffer_ns() const { return device_buffer_ns_; }

  private:
    struct Change {
        std::int64_t host_ns;
        bool on;
        double tone_hz;
    };
    struct Onset {
        double at_sample;
        std::int64_t stamp_ns;
    };
    static void callback(void* self, Uint8* stream, int length);
    bool open_device();
    void fill(float* out, int count);

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false; // the audio subsystem is started, and a device was found once
    // Host time since which the speaker is off (the device's opening, or the latest off); none
    // while it sounds.
    std::optional<std::int64_t> silent_since_ns_;
    std::int64_t retry_from_ns_ = 0; // after a failed opening, the next try's earliest host time
    int rate_hz_ = 0;
    std::unique_ptr<pc::SquareWave> wave_;
    std::int64_t lead_ns_ = 0;
    std::int64_t device_buffer_ns_ = 0;

    std::mutex mutex_;
    std::vector<Change> pending_;
    std::vector<Change> taken_;

    // Audio thread: host time at which the present callback was expected.
    std::int64_t expected_callback_ns_ = 0;
    double sample_ns_ = 0.0; // host time per sample as the device takes them
    bool clock_set_ = false;
    std::deque<Onset> onsets_;
    std::atomic<std::int64_t> last_onset_sent_ns_{0};
    std::atomic<std::int64_t> last_onset_stamp_ns_{0};
    std::atomic<float> gain_{1.0f};
};

} // namespace sdl
