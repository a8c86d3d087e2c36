// Random numbers and speaker sounds that the game and the title share.
#pragma once

// 0..n-1 from one rand(): (rand() * n) / 32768.
int random_below(int n);
// sound(tone_hz) when sound is on.
void sound_if_on(int tone_hz);
// The lost worm's two sliding tones; with sound off a silent 1200 ms.
void warble_sound();
// The Demon's buzz, 240 ms of waits.
void demon_sound();
