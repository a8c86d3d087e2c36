// Random numbers and the speaker sounds shared by the game and the title.
#include "base/sounds.h"

#include <cstdint>

#include "base/globals.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/speaker.h"

int random_below(int n) {
    // 32-bit product, as the original did it: never n itself, even for rand() = 32767.
    const std::int32_t r = dos::rand();
    return int(r * std::int32_t(n) / (std::int32_t(dos::RAND_MAX_VALUE) + 1));
}

void sound_if_on(int tone_hz) {
    if (sound_on != 0)
        sound(unsigned(tone_hz));
}

void warble_sound() {
    constexpr unsigned SILENT_WARBLE_MS = 1200;
    if (sound_on == 0) {
        delay(SILENT_WARBLE_MS);
        return;
    }
    const int limit_hz = random_below(100) + 500;
    float lo_hz = 200.0f;
    float hi_hz = 1400.0f;
    while (float(limit_hz) > lo_hz) {
        // A falling high tone can go below zero; the speaker takes it as unsigned 16 bits.
        sound(std::uint16_t(int(hi_hz)));
        delay(2);
        sound(std::uint16_t(int(lo_hz)));
        delay(1);
        lo_hz = float(lo_hz + 0.78);
        hi_hz = float(hi_hz - 2.8);
    }
    nosound();
}

void demon_sound() {
    constexpr int CLICK_HZ = 1000;
    constexpr unsigned CLICK_MS = 3;
    for (int n = 40; n >= 12; n -= 2) {
        sound_if_on(n + 50);
        delay(unsigned(n / 2));
        sound_if_on(CLICK_HZ);
        delay(CLICK_MS);
    }
    nosound();
}
