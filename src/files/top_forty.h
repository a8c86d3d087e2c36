// The table of the forty best games and its file.
#pragma once

#include <cstdint>

constexpr int TOP_ENTRIES = 40;
constexpr int TOP_NAME_LENGTH = 20;
constexpr std::uint8_t NAME_BLANK = 0xFF; // a blank inside a stored name

inline char top_names[TOP_ENTRIES][TOP_NAME_LENGTH + 1];
inline std::int16_t top_levels[TOP_ENTRIES];
inline std::uint32_t top_scores[TOP_ENTRIES];

void load_top_forty();
void create_top_forty_file();
void save_top_forty();
