// The Top Forty file's bytes: forty entries in fixed-width text fields, no separators, no line
// ends, and the table they stand for.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "files/top_forty.h"
#include "files/top_forty_vacant_entry.h"

namespace {

// The fields of "%20s%3d%7lu" as they lie in an entry whose values fit their widths.
constexpr std::size_t LEVEL_WIDTH = 3;
constexpr std::size_t SCORE_WIDTH = 7;
constexpr std::size_t LEVEL_AT = TOP_NAME_LENGTH;
constexpr std::size_t SCORE_AT = LEVEL_AT + LEVEL_WIDTH;
constexpr std::size_t ENTRY_BYTES = SCORE_AT + SCORE_WIDTH;

// The same fields with the level's spare columns as zeros, for a score that fills its field.
constexpr const char* ENTRY_FORMAT = "%20s%3d%7lu";
constexpr const char* ZERO_LEVEL_FORMAT = "%20s%03d%7lu";

// The widest values the fields hold; a wider one would put every later entry out of step.
constexpr int LEVEL_MIN = -99;
constexpr int LEVEL_MAX = 999;
constexpr unsigned long SCORE_MAX = 9'999'999;
// The narrowest values that fill their fields, leaving no blank in front of them.
constexpr unsigned long SCORE_FILLING = 1'000'000;
constexpr int LEVEL_FILLING_ABOVE = 99;
constexpr int LEVEL_FILLING_BELOW = -9;

// An entry the bytes do not give whole: below every score read, so the table stays in order.
constexpr std::uint32_t UNREAD_SCORE = 0;

struct Entry {
    std::string name;
    int level = 0;
    unsigned long score = 0;
};

// Whitespace as the stream library's reading skips it.
bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A right-aligned number field: blanks, then an optional minus where allowed, then digits only.
std::optional<long> fixed_number(std::string_view field, bool signed_field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    const bool negative = signed_field && i < field.size() && field[i] == '-';
    if (negative)
        ++i;
    if (i == field.size())
        return std::nullopt;
    long value = 0;
    for (; i < field.size(); ++i) {
        if (!is_digit(field[i]))
            return std::nullopt;
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

// The name field: blanks in front (and behind, as a new file's "Vacant" has), one word between.
std::optional<std::string> fixed_name(std::string_view field) {
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = field.find_last_not_of(' ');
    const std::string_view word = field.substr(first, last - first + 1);
    if (std::any_of(word.begin(), word.end(), is_space))
        return std::nullopt;
    return std::string(word);
}

std::optional<Entry> fixed_entry(std::string_view bytes) {
    if (bytes.size() < ENTRY_BYTES)
        return std::nullopt;
    const auto name = fixed_name(bytes.substr(0, TOP_NAME_LENGTH));
    const auto level = fixed_number(bytes.substr(LEVEL_AT, LEVEL_WIDTH), true);
    const auto score = fixed_number(bytes.substr(SCORE_AT, SCORE_WIDTH), false);
    if (!name || !level || !score)
        return std::nullopt;
    return Entry{*name, int(*level), static_cast<unsigned long>(*score)};
}

// The stream library's reading of "%20s%3d%7lu" from a damaged or widened file: each
// conversion skips whitespace, which does not count towards its width.
class StreamReading {
  public:
    explicit StreamReading(std::string_view bytes) : bytes_(bytes) {}
    std::size_t at() const { return at_; }
    void skip(std::size_t count) { at_ += count; }

    std::optional<Entry> entry() {
        Entry entry;
        if (!word(entry.name))
            return std::nullopt;
        const auto level = number(LEVEL_WIDTH, true);
        if (!level)
            return std::nullopt;
        entry.level = int(*level);
        const auto score = number(SCORE_WIDTH, false);
        if (!score)
            return std::nullopt;
        entry.score = static_cast<unsigned long>(*score);
        return entry;
    }

  private:
    void skip_space() {
        while (at_ < bytes_.size() && is_space(bytes_[at_]))
            ++at_;
    }
    bool word(std::string& into) {
        skip_space();
        while (at_ < bytes_.size() && !is_space(bytes_[at_]) && into.size() < TOP_NAME_LENGTH)
            into += bytes_[at_++];
        return !into.empty();
    }
    std::optional<long> number(std::size_t width, bool signed_field) {
        skip_space();
        const std::size_t end = std::min(bytes_.size(), at_ + width);
        const bool negative = signed_field && at_ < end && bytes_[at_] == '-';
        if (negative)
            ++at_;
        long value = 0;
        bool any_digit = false;
        for (; at_ < end && is_digit(bytes_[at_]); ++at_, any_digit = true)
            value = value * 10 + (bytes_[at_] - '0');
        if (!any_digit)
            return std::nullopt;
        return negative ? -value : value;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

void set_entry(int i, const Entry& entry) {
    char* const name = top_names[i];
    std::memset(name, 0, TOP_NAME_LENGTH + 1);
    entry.name.copy(name, TOP_NAME_LENGTH);
    // A NUL in a damaged name would cut it short, and an empty name puts the next save out of
    // step: it stands for a blank like the name entry's own.
    std::replace(name, name + entry.name.size(), '\0', char(NAME_BLANK));
    top_levels[i] = std::int16_t(entry.level);
    top_scores[i] = std::uint32_t(entry.score);
}

// A field that fills its width abuts the one before it, which the original reading then runs on
// into unless that one fills its width too: a full score gets a zero-padded level, and a full
// level gets a name made up to 20 characters with blanks.
std::string entry_bytes(const char* stored_name, int stored_level, unsigned long stored_score) {
    const int level = std::clamp(stored_level, LEVEL_MIN, LEVEL_MAX);
    const unsigned long score = std::min(stored_score, SCORE_MAX);
    const bool score_fills = score >= SCORE_FILLING;
    const bool level_fills =
        score_fills || level > LEVEL_FILLING_ABOVE || level < LEVEL_FILLING_BELOW;
    char name[TOP_NAME_LENGTH + 1] = {};
    std::memcpy(name, stored_name, strnlen(stored_name, TOP_NAME_LENGTH));
    if (level_fills)
        for (std::size_t i = std::strlen(name); i < TOP_NAME_LENGTH; ++i)
            name[i] = char(NAME_BLANK);
    char bytes[ENTRY_BYTES + 1];
    std::snprintf(bytes, sizeof bytes, score_fills ? ZERO_LEVEL_FORMAT : ENTRY_FORMAT, name, level,
                  score);
    return bytes;
}

} // namespace

void read_top_forty_entries(std::string_view bytes) {
    StreamReading reading(bytes);
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        std::optional<Entry> entry =
            fixed_entry(bytes.substr(std::min(reading.at(), bytes.size())));
        if (entry)
            reading.skip(ENTRY_BYTES);
        else
            entry = reading.entry();
        set_entry(
            i, entry.value_or(Entry{TOP_FORTY_VACANT_NAME, TOP_FORTY_VACANT_LEVEL, UNREAD_SCORE}));
    }
}

std::string top_forty_entries_bytes() {
    std::string bytes;
    for (int i = 0; i < TOP_ENTRIES; ++i)
        bytes += entry_bytes(top_names[i], top_levels[i], top_scores[i]);
    return bytes;
}

std::string vacant_top_forty_bytes() {
    std::string bytes;
    for (int i = 0; i < TOP_ENTRIES; ++i)
        bytes +=
            entry_bytes(TOP_FORTY_VACANT_FIELD, TOP_FORTY_VACANT_LEVEL, TOP_FORTY_VACANT_SCORE);
    return bytes;
}
