// The 27 images of the game in memory, as the shape file fills them.
#pragma once

#include <cstdint>
#include <span>

constexpr int SHAPE_COUNT = 27;
constexpr int SHAPE_BUFFER_BYTES = 279;
constexpr int SHAPE_RECORD_BYTES = 280;

inline std::uint8_t shape_buffers[SHAPE_COUNT * SHAPE_BUFFER_BYTES];
// Slot k refers to buffer k.
inline std::span<const std::uint8_t> shape_table[SHAPE_COUNT];
