// The Top Forty file: forty entries in fixed-width text fields, no separators, no line ends.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/top_forty.h"

namespace {

constexpr const char* TOP_FORTY_PATH = "kelvox.t40";
// A save goes here first and is then renamed over the table, so that an interrupted save leaves
// the old table or the new one, never a torn file.
constexpr const char* TOP_FORTY_NEW_PATH = "kelvox.t40.new";
// Names hold no whitespace, so a field ends at a blank or at its width when read back.
constexpr const char* ENTRY_FORMAT = "%20s%3d%7lu";
// The same fields with the level's spare columns as zeros, for a score that fills its field.
constexpr const char* ZERO_LEVEL_FORMAT = "%20s%03d%7lu";
constexpr int ENTRY_FIELDS = 3;

// A vacant entry as the file is first created, and its name as the reading gives it back.
constexpr const char* VACANT_NAME_FIELD = "Vacant              ";
constexpr const char* VACANT_NAME = "Vacant";
constexpr std::int16_t VACANT_LEVEL = 0;
constexpr std::uint32_t VACANT_SCORE = 1000;

// The widest values the fields hold; a wider one would put every later entry out of step.
constexpr int LEVEL_MIN = -99;
constexpr int LEVEL_MAX = 999;
constexpr unsigned long SCORE_MAX = 9'999'999;
// The narrowest values that fill their fields, leaving no blank in front of them.
constexpr unsigned long SCORE_FILLING = 1'000'000;
constexpr int LEVEL_FILLING_ABOVE = 99;
constexpr int LEVEL_FILLING_BELOW = -9;

struct Entry {
    const char* name;
    int level;
    unsigned long score;
};

// A field that fills its width abuts the one before it, which the reading then runs on into
// unless that one fills its width too: a full score gets a zero-padded level, and a full level
// gets a name made up to 20 characters with blanks.
bool write_entry(std::FILE* file, const Entry& entry) {
    const int level = std::clamp(entry.level, LEVEL_MIN, LEVEL_MAX);
    const unsigned long score = std::min(entry.score, SCORE_MAX);
    const bool score_fills = score >= SCORE_FILLING;
    const bool level_fills =
        score_fills || level > LEVEL_FILLING_ABOVE || level < LEVEL_FILLING_BELOW;
    char name[TOP_NAME_LENGTH + 1] = {};
    std::strncpy(name, entry.name, TOP_NAME_LENGTH);
    if (level_fills)
        for (std::size_t i = std::strlen(name); i < TOP_NAME_LENGTH; ++i)
            name[i] = char(NAME_BLANK);
    const char* const format = score_fills ? ZERO_LEVEL_FORMAT : ENTRY_FORMAT;
    return std::fprintf(file, format, name, level, score) >= 0;
}

template <typename EntryAt> void write_table_file(EntryAt entry_at) {
    std::FILE* file = std::fopen(TOP_FORTY_NEW_PATH, "wb");
    if (file == nullptr)
        return;
    bool written = true;
    for (int i = 0; i < TOP_ENTRIES; ++i)
        if (!write_entry(file, entry_at(i)))
            written = false;
    if (std::fclose(file) != 0)
        written = false;
    std::error_code error;
    if (written)
        std::filesystem::rename(TOP_FORTY_NEW_PATH, TOP_FORTY_PATH, error);
    if (!written || error)
        std::filesystem::remove(TOP_FORTY_NEW_PATH, error);
}

void make_vacant(int entry) {
    std::strcpy(top_names[entry], VACANT_NAME);
    top_levels[entry] = VACANT_LEVEL;
    top_scores[entry] = VACANT_SCORE;
}

} // namespace

void load_top_forty() {
    std::FILE* file = std::fopen(TOP_FORTY_PATH, "rb");
    if (file == nullptr) {
        create_top_forty_file();
        file = std::fopen(TOP_FORTY_PATH, "rb");
    }
    bool read_whole[TOP_ENTRIES] = {};
    if (file != nullptr) {
        for (int i = 0; i < TOP_ENTRIES; ++i) {
            int level = 0;
            unsigned long score = 0;
            const int fields = std::fscanf(file, ENTRY_FORMAT, top_names[i], &level, &score);
            if (fields >= 2)
                top_levels[i] = std::int16_t(level);
            if (fields >= 3)
                top_scores[i] = std::uint32_t(score);
            read_whole[i] = fields == ENTRY_FIELDS;
        }
        std::fclose(file);
    }
    // An entry the file does not give whole would be saved with an empty name, which the reading
    // skips as blanks: every later entry would come back out of step.
    for (int i = 0; i < TOP_ENTRIES; ++i)
        if (!read_whole[i])
            make_vacant(i);
}

void create_top_forty_file() {
    write_table_file([](int) { return Entry{VACANT_NAME_FIELD, VACANT_LEVEL, VACANT_SCORE}; });
}

void save_top_forty() {
    write_table_file([](int i) { return Entry{top_names[i], top_levels[i], top_scores[i]}; });
}
