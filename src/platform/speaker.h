// The PC speaker behind timer channel 2.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace pc {

// Input clock of the programmable interval timer.
constexpr std::uint32_t PIT_HZ = 1193181;
// Lowest frequency that reprograms the timer; lower values leave the tone as it was.
constexpr unsigned SOUND_MIN_HZ = 19;
// What one sound() or nosound() call cost on the machines of the time (port writes and a division).
constexpr Nanoseconds SPEAKER_CALL_COST_NS = 20 * NS_PER_US;

struct SpeakerEvent {
    Nanoseconds at_ns;
    bool on;
    std::uint16_t pit_divisor; // meaningful when on
};

// Frequency in Hz that a divisor gives.
constexpr double pit_frequency_hz(std::uint16_t pit_divisor) {
    return pit_divisor == 0 ? 0.0 : double(PIT_HZ) / double(pit_divisor);
}

// Speaker state as the program left it (for tests and captures).
bool speaker_on();
std::uint16_t speaker_divisor();

// Back to power-on: speaker off.
void reset_speaker();

} // namespace pc

// Speaker on at tone_hz, taken as unsigned 16-bit; 18 Hz or less leaves the speaker as it was.
void sound(unsigned tone_hz);
// Speaker off.
void nosound();
