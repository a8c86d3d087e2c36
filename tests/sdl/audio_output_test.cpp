/*
 * Takes one AudioOutput through a whole life: opened, left idle, sounding, silent until it closes,
 * and opened again by the next tone. The steps build on each other, since each starts from the
 * device state the one before left. Stamps come from sdl::host_now_ns, and the idle checks get
 * times computed from them, while the arrival of a tone is awaited in real time.
 */
#include "platform/sdl/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/sdl/sdl_backend.h"

namespace {

// One millisecond in nanoseconds, the margin by which a check falls short of the idle limit.
constexpr std::int64_t MS = 1'000'000;
constexpr std::int64_t IDLE = sdl::AudioOutput::IDLE_CLOSE_NS;
constexpr double TONE_HZ = 1000.0;

// Until the onset stamped stamp_ns has left for the device, or two seconds.
bool onset_sent(const sdl::AudioOutput& audio, std::int64_t stamp_ns) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        if (audio.last_onset_stamp_ns() == stamp_ns && audio.last_onset_sent_ns() != 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// SDL's disk driver stands for the sound card; idle times are handed in, not waited for.
TEST(AudioOutput, AQuietDeviceClosesAndTheNextSoundOpensIt) {
    const std::filesystem::path raw =
        std::filesystem::temp_directory_path() / ("kelvox-audio-" + std::to_string(getpid()));
    // The driver and its file are chosen through the environment, so both must be set before
    // open().
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    sdl::AudioOutput audio;
    // Taken before open(), so the check at one millisecond under the limit cannot be late, however
    // long opening takes.
    const std::int64_t before_open = sdl::host_now_ns();
    ASSERT_TRUE(audio.open()) << SDL_GetError();

    audio.rest_if_idle(before_open + IDLE - MS);
    EXPECT_TRUE(audio.device_open()) << "closed before its first idle time was up";

    const std::int64_t on_at = sdl::host_now_ns();
    audio.speaker_change(on_at, true, TONE_HZ);
    audio.rest_if_idle(on_at + 10 * IDLE);
    EXPECT_TRUE(audio.device_open()) << "closed under a held tone";
    EXPECT_TRUE(onset_sent(audio, on_at)) << "the tone never reached the device";

    const std::int64_t off_at = sdl::host_now_ns();
    audio.speaker_change(off_at, false, 0.0);
    audio.rest_if_idle(off_at + IDLE - MS);
    EXPECT_TRUE(audio.device_open()) << "closed before the speaker was off for the idle time";
    // The limit itself counts as idle: one millisecond earlier the device stayed open, now it
    // closes.
    audio.rest_if_idle(off_at + IDLE);
    EXPECT_FALSE(audio.device_open()) << "still open after the idle time";

    audio.speaker_change(sdl::host_now_ns(), false, 0.0);
    EXPECT_FALSE(audio.device_open()) << "opened to be silent";

    const std::int64_t again_at = sdl::host_now_ns();
    // No open() comes before this; the tone itself has to bring the device back.
    audio.speaker_change(again_at, true, TONE_HZ);
    EXPECT_TRUE(audio.device_open()) << "the next sound found the device closed";
    EXPECT_TRUE(onset_sent(audio, again_at)) << "the next sound never reached the device";

    audio.close();
    std::filesystem::remove(raw);
}

} // namespace
