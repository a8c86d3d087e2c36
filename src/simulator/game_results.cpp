/*
 * Finds the name a game entered by comparing the Top Forty at its start with the table at its end,
 * and writes one JSON line for the game. game_started takes the copy, and game_ended or
 * program_ended leads to write_line. The flag in_game_ joins them, so that a game gets one line at
 * most.
 */
#include "simulator/game_results.h"

#include <cstring>
#include <string>

#include "base/board.h"
#include "files/top_forty.h"
#include "platform/codepage437.h"

namespace simulator {
namespace {

char names_before[TOP_ENTRIES][TOP_NAME_LENGTH + 1];
std::int16_t levels_before[TOP_ENTRIES];
std::uint32_t scores_before[TOP_ENTRIES];

// The first place that differs from the table kept at the game's start, or -1.
int changed_place() {
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        // Entries pushed down by a new one differ as well, so the first difference is taken as the
        // new entry's place.
        if (scores_before[i] != top_scores[i] || levels_before[i] != top_levels[i] ||
            std::memcmp(names_before[i], top_names[i], sizeof names_before[i]) != 0)
            return i;
    }
    return -1;
}

// The stored name as a JSON string: its blanks as spaces, the trailing ones dropped.
std::string json_name(const char* stored) {
    std::string name(stored, strnlen(stored, TOP_NAME_LENGTH));
    for (char& ch : name)
        if (std::uint8_t(ch) == NAME_BLANK)
            ch = ' ';
    // For a name of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0: the whole
    // name is erased and the result is an empty JSON string.
    name.erase(name.find_last_not_of(' ') + 1);
    std::string text = "\"";
    for (const char ch : name) {
        if (ch == '"' || ch == '\\')
            text += '\\';
        pc::append_utf8(text, pc::cp437_to_unicode(std::uint8_t(ch)));
    }
    return text + "\"";
}

} // namespace

void GameResults::game_started() {
    std::memcpy(names_before, top_names, sizeof names_before);
    std::memcpy(levels_before, top_levels, sizeof levels_before);
    std::memcpy(scores_before, top_scores, sizeof scores_before);
    in_game_ = true;
    ++games_;
}

void GameResults::game_ended() {
    write_line();
}

void GameResults::program_ended() {
    // With the table unchanged there is no sign of a name entry, so an open game gets no line.
    if (changed_place() >= 0)
        write_line();
}

void GameResults::write_line() {
    if (!in_game_)
        return;
    // Cleared before writing, so a program_ended after game_ended adds no second line.
    in_game_ = false;
    const int place = changed_place();
    out_ << "{\"game\":" << games_ << ",\"score\":" << game.score << ",\"level\":" << game.level
         << ",\"name\":" << (place >= 0 ? json_name(top_names[place]) : "null") << "}\n";
    out_.flush();
}

} // namespace simulator
