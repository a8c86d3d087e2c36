// Stands in for the display's video generation until the graphics side provides it.
#include "platform/display.h"

namespace {
std::uint64_t generation = 0;
}

namespace pc {
std::uint64_t video_generation() {
    return generation;
}
void mark_video_changed() {
    ++generation;
}
} // namespace pc
