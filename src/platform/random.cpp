// The run-time library's linear congruential generator, bit for bit.
#include "platform/random.h"

#include <cstdint>

namespace dos {

namespace {
constexpr std::uint32_t RAND_MULTIPLIER = 22695477;
constexpr std::uint32_t RAND_INCREMENT = 1;
constexpr int RAND_RESULT_SHIFT = 16;
// The seed before any srand.
std::uint32_t rand_seed = 1;
} // namespace

int rand() {
    rand_seed = rand_seed * RAND_MULTIPLIER + RAND_INCREMENT;
    return int((rand_seed >> RAND_RESULT_SHIFT) & std::uint32_t(RAND_MAX_VALUE));
}

void srand(unsigned seed) {
    rand_seed = std::uint16_t(seed);
}

} // namespace dos
