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

// Fills the table from the file; a missing file is created with vacant entries first (unless
// another copy of the game made it meanwhile). A file that exists but cannot be read leaves
// vacant entries in memory and is reported on standard error.
void load_top_forty();
void create_top_forty_file();
// Reads the file again, for a table that other copies of the game may have saved to since the
// load; the table in memory stays as it is when the file cannot be read.
void refresh_top_forty();
// Saves the new entry at index entry by merging it into the file as it is now, under the file's
// lock: the table read afresh (the one in memory where the file is missing), the entry inserted
// by insert_top_forty_entry, the result written. The table in memory becomes the table as saved
// and entry its place there (TOP_ENTRIES when entries saved meanwhile leave it none). False when
// the file does not hold the entry, with the reason reported on standard error and kept for
// top_forty_save_failure; a file that cannot be read is never saved over.
bool save_top_forty(int& entry);
// Why the last save failed, for the player ("No space left on device").
const std::string& top_forty_save_failure();

// Puts an entry into the table at the place its score earns, below every entry with the same
// score or more, moving the lower ones down (the last drops out); the place, or TOP_ENTRIES and
// no change when the score earns none. The name is cut to TOP_NAME_LENGTH.
int insert_top_forty_entry(std::uint32_t score, std::int16_t level, const char* name);

// The table from a file's bytes. An entry of 30 bytes in fixed fields is taken field by field,
// so a name that begins with a digit cannot run into the score before it; anything else is read
// as the stream library reads "%20s%3d%7lu". Entries the bytes do not give whole become vacant
// with score 0, so the entries read keep their order.
void read_top_forty_entries(std::string_view bytes);
// The table as its file holds it: 30 bytes an entry, 1,200 bytes in all.
std::string top_forty_entries_bytes();
