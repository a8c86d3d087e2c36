// Where a new score goes in the Top Forty: the one rule that the name entry and the save share.
#include <cstring>

#include "files/top_forty.h"

int insert_top_forty_entry(std::uint32_t score, std::int16_t level, const char* name) {
    int place = TOP_ENTRIES - 1;
    while (place >= 0 && top_scores[place] < score)
        --place;
    ++place; // below every entry with the same score: older entries win ties
    if (place == TOP_ENTRIES)
        return place;
    for (int j = TOP_ENTRIES - 1; j > place; --j) {
        std::memcpy(top_names[j], top_names[j - 1], sizeof top_names[j]);
        top_levels[j] = top_levels[j - 1];
        top_scores[j] = top_scores[j - 1];
    }
    top_scores[place] = score;
    top_levels[place] = level;
    std::memset(top_names[place], 0, sizeof top_names[place]);
    std::strncpy(top_names[place], name, TOP_NAME_LENGTH);
    return place;
}
