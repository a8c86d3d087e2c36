// The table of the forty best games and its file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int TOP_ENTRIES = 40;
constexpr int TOP_NAME_LENGTH = 20;
constexpr std::uint8_t NAME_BLANK = 0xFF; // a blank inside a stored name

inline char top_names[TOP_ENTRIES][TOP_NAME_LENGTH + 1];
inline std::int16_t top_levels[TOP_ENTRIES];
inline std::uint32_t top_scores[TOP_ENTRIES];

// Fills the table from the file; a missing file is created with vacant entries first. A file
// that exists but cannot be read leaves vacant entries in memory, is reported on standard error
// and is never saved over in this run.
void load_top_forty();
void create_top_forty_file();
// Writes the table to the file; false when the file does not hold it, with the reason reported
// on standard error and kept for top_forty_save_failure.
bool save_top_forty();
// Why the last save failed, for the player ("No space left on device").
const std::string& top_forty_save_failure();

// The table from a file's bytes. An entry of 30 bytes in fixed fields is taken field by field,
// so a name that begins with a digit cannot run into the score before it; anything else is read
// as the stream library reads "%20s%3d%7lu". Entries the bytes do not give whole become vacant
// with score 0, so the entries read keep their order.
void read_top_forty_entries(std::string_view bytes);
// The table as its file holds it: 30 bytes an entry, 1,200 bytes in all.
std::string top_forty_entries_bytes();
