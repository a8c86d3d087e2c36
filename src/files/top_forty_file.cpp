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
// Names hold no whitespace, so the widths alone keep abutting fields apart when read back.
constexpr const char* ENTRY_FORMAT = "%20s%3d%7lu";
constexpr int ENTRY_FIELDS = 3;

constexpr const char* VACANT_NAME = "Vacant              ";
constexpr std::int16_t VACANT_LEVEL = 0;
constexpr std::uint32_t VACANT_SCORE = 1000;

// The widest values the fields hold; a wider one would put every later entry out of step.
constexpr int LEVEL_MIN = -99;
constexpr int LEVEL_MAX = 999;
constexpr unsigned long SCORE_MAX = 9'999'999;

struct Entry {
    const char* name;
    int level;
    unsigned long score;
};

template <typename EntryAt> void write_table_file(EntryAt entry_at) {
    std::FILE* file = std::fopen(TOP_FORTY_NEW_PATH, "wb");
    if (file == nullptr)
        return;
    bool written = true;
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        const Entry entry = entry_at(i);
        const int level = std::clamp(entry.level, LEVEL_MIN, LEVEL_MAX);
        const unsigned long score = std::min(entry.score, SCORE_MAX);
        if (std::fprintf(file, ENTRY_FORMAT, entry.name, level, score) < 0)
            written = false;
    }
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
    write_table_file([](int) { return Entry{VACANT_NAME, VACANT_LEVEL, VACANT_SCORE}; });
}

void save_top_forty() {
    write_table_file([](int i) { return Entry{top_names[i], top_levels[i], top_scores[i]}; });
}
