// The run-time library's random generator.
#pragma once

namespace dos {

constexpr int RAND_MAX_VALUE = 32767;

// seed = seed * 22695477 + 1 (32 bits); result bits 16..30 of the new seed, 0..32767.
int rand();
// Sets the seed to the 16-bit value.
void srand(unsigned seed);

} // namespace dos
