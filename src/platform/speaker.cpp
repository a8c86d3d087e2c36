// The PC speaker: timer channel 2 reprogrammed by sound, gated off by nosound.
#include "platform/speaker.h"

#include "platform/backend.h"

namespace pc {
namespace {
bool speaker_is_on = false;
std::uint16_t speaker_pit_divisor = 0;

void send_speaker_state() {
    backend().speaker_event(SpeakerEvent{now_ns(), speaker_is_on, speaker_pit_divisor});
}
} // namespace

bool speaker_on() {
    return speaker_is_on;
}
std::uint16_t speaker_divisor() {
    return speaker_pit_divisor;
}

void reset_speaker() {
    speaker_is_on = false;
    speaker_pit_divisor = 0;
}

} // namespace pc

void sound(unsigned tone_hz) {
    pc::charge_ns(pc::SPEAKER_CALL_COST_NS);
    const auto hz = std::uint16_t(tone_hz);
    if (hz < pc::SOUND_MIN_HZ) {
        return;
    }
    // Integer division: 440 Hz gives 2711. The 19 Hz minimum keeps the result within 16 bits
    // (62799); 18 Hz would give 66287 and wrap.
    const auto pit_divisor = std::uint16_t(pc::PIT_HZ / hz);
    // Divisors are compared, not frequencies: 20000 and 20001 Hz both give 59, so the second call
    // sends no event.
    if (pc::speaker_is_on && pit_divisor == pc::speaker_pit_divisor) {
        return;
    }
    pc::speaker_is_on = true;
    pc::speaker_pit_divisor = pit_divisor;
    pc::send_speaker_state();
}

void nosound() {
    pc::charge_ns(pc::SPEAKER_CALL_COST_NS);
    if (!pc::speaker_is_on) {
        return;
    }
    // The divisor stays as it was, so the off event carries the last tone's.
    pc::speaker_is_on = false;
    pc::send_speaker_state();
}
