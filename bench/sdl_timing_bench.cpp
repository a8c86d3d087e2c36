// The real backend's timing: how exact delay(n) is, the CPU it takes while waiting, and how long
// a sound() takes to reach its first sample. Run with SDL_AUDIODRIVER set to choose the device.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/host_input.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/speaker.h"

namespace {

constexpr double NS_PER_MS = 1e6;

// This clock sums the processor time of all the process's threads, so work done off the main
// thread counts too.
double process_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Tries short waits 200 times and the 392 ms one 8 times, which keeps the longest series near 3
// seconds.
void delay_errors() {
    std::printf("delay(n): error of each wait, and of the whole run (drift), in ms\n");
    for (const unsigned n : {1u, 2u, 10u, 392u}) {
        const int runs = n >= 100 ? 8 : 200;
        // An unmeasured wait first, so that the first measured one starts just after a wait's
        // return, as the others do.
        delay(n);
        std::vector<double> errors;
        const std::int64_t start = sdl::host_now_ns();
        std::int64_t before = start;
        for (int i = 0; i < runs; ++i) {
            delay(n);
            const std::int64_t after = sdl::host_now_ns();
            // Positive when the wait was too long. Each interval starts where the last one ended,
            // so the errors add up to the drift: waits of 1.2 and 0.8 ms for n = 1 give +0.2 and
            // -0.2, a mean of 0.
            errors.push_back(double(after - before) / NS_PER_MS - n);
            before = after;
        }
        double sum = 0.0;
        std::vector<double> sizes;
        for (const double e : errors) {
            sum += e;
            // Median, 99% and worst are taken from sizes without sign, or early and late wakes
            // would hide each other; the mean keeps the sign.
            sizes.push_back(std::abs(e));
        }
        std::sort(sizes.begin(), sizes.end());
        const double drift = double(before - start) / NS_PER_MS - double(n) * runs;
        // A late wake makes the next wait shorter by as much: deadlines are absolute.
        std::printf("  delay(%3u) x %3d: mean %+.3f  median %.3f  99%% %.3f  worst %.3f  drift "
                    "%+.3f\n",
                    n, runs, sum / runs, sizes[sizes.size() / 2], sizes[sizes.size() * 99 / 100],
                    sizes.back(), drift);
    }
}

// The waits' processor time with the sound device as device_state says: open (a click first
// keeps it so), closed for silence (waited for first), or none.
void cpu_while_waiting(const char* device_state, bool closed_for_silence) {
    if (closed_for_silence) {
        // IDLE_CLOSE_NS turned into milliseconds, with 100 ms more so that the idle time has
        // passed before measuring starts.
        delay(unsigned(sdl::AudioOutput::IDLE_CLOSE_NS / 1'000'000) + 100);
    } else {
        sound(1000);
        delay(1);
        nosound();
    }
    const double wall_start = double(sdl::host_now_ns());
    const double cpu_start = process_cpu_ns();
    // 75 rounds of 6 + 14 ms make the 1.5 s named in the output.
    for (int i = 0; i < 75; ++i) {
        delay(6); // the pace of a menu's or a game's polls
        delay(14);
    }
    // Processor time over elapsed time: 15 ms of work in 1500 ms gives 0.01, printed as 1.00%.
    const double share = (process_cpu_ns() - cpu_start) / (double(sdl::host_now_ns()) - wall_start);
    std::printf("CPU while waiting (delay 6 and 14 by turns, 1.5 s, sound device %s): %.2f%% of "
                "one core\n",
                device_state, share * 100.0);
    if (closed_for_silence) {
        // Times the sound() call alone; nosound() comes after the second reading.
        const std::int64_t before = sdl::host_now_ns();
        sound(1000); // opens the device again
        const std::int64_t after = sdl::host_now_ns();
        nosound();
        std::printf("  the next sound() opening the device: %.2f ms\n",
                    double(after - before) / NS_PER_MS);
    }
}

// Plays 20 short tones and compares the moment of each call with the time the audio output noted
// for sending the onset.
void sound_latency(const sdl::AudioOutput& audio) {
    std::vector<double> to_device;
    for (int i = 0; i < 20; ++i) {
        delay(40);
        const std::int64_t called = sdl::host_now_ns();
        sound(1000);
        // The onset time is read only after this wait and nosound(), which gives the tone 60 ms to
        // get to the device.
        delay(60);
        nosound();
        const std::int64_t sent = audio.last_onset_sent_ns();
        // An onset sent before this call belongs to an earlier tone; such a probe is dropped and
        // not counted as a negative latency.
        if (audio.last_onset_stamp_ns() != 0 && sent >= called) {
            to_device.push_back(double(sent - called) / NS_PER_MS);
        }
    }
    // Without this return, front(), back() and the median would read from an empty vector.
    if (to_device.empty()) {
        std::printf("sound(): no onset reached the device\n");
        return;
    }
    std::sort(to_device.begin(), to_device.end());
    const double buffer_ms = double(audio.device_buffer_ns()) / NS_PER_MS;
    std::printf("sound() to its first sample leaving for the device: min %.2f  median %.2f  max "
                "%.2f ms (fixed lead %.2f ms)\n",
                to_device.front(), to_device[to_device.size() / 2], to_device.back(),
                double(audio.lead_ns()) / NS_PER_MS);
    std::printf("  plus the device's buffer of %.2f ms: about %.2f ms until it is heard\n",
                buffer_ms, to_device[to_device.size() / 2] + buffer_ms);
}

} // namespace

// The backend must be installed before the first delay() or sound() that is measured. It is taken
// out again before the audio output closes and SDL quits, so no later call goes to it.
int main() {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::printf("SDL: %s\n", SDL_GetError());
        return 1;
    }
    sdl::HostInputQueue input;
    sdl::AudioOutput audio;
    const bool sound_device = audio.open();
    std::printf("audio: %s\n", sound_device ? SDL_GetCurrentAudioDriver() : "none (silent)");
    // With no sound device the backend gets a null audio output: the waits are still measured, the
    // sound latency is skipped.
    sdl::SdlBackend backend(input, sound_device ? &audio : nullptr, nullptr);
    pc::install_backend(&backend);
    delay_errors();
    if (sound_device) {
        cpu_while_waiting("open, silent", false);
        // Comes after the open case because it waits until the device has gone idle, and its last
        // sound() opens it again.
        cpu_while_waiting("closed", true);
    } else {
        cpu_while_waiting("none", false);
    }
    if (sound_device) {
        sound_latency(audio);
    }
    pc::install_backend(nullptr);
    audio.close();
    SDL_Quit();
    return 0;
}
