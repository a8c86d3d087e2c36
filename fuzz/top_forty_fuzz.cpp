// The Top Forty reader on any bytes: whatever it reads, a save of it is 1,200 bytes that read
// back to the same entries (a short name before a full level comes back made up to 20 with
// blanks, as the file format needs), and saving that again writes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/top_forty.h"

namespace {

struct Table {
    std::string names[TOP_ENTRIES];
    std::int16_t levels[TOP_ENTRIES];
    std::uint32_t scores[TOP_ENTRIES];
};

// The table with the blanks that end a name left off.
Table current_table() {
    Table table;
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        table.names[i] = top_names[i];
        table.names[i].erase(table.names[i].find_last_not_of(char(NAME_BLANK)) + 1);
        table.levels[i] = top_levels[i];
        table.scores[i] = top_scores[i];
    }
    return table;
}

bool same(const Table& a, const Table& b) {
    for (int i = 0; i < TOP_ENTRIES; ++i)
        if (a.names[i] != b.names[i] || a.levels[i] != b.levels[i] || a.scores[i] != b.scores[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    read_top_forty_entries(std::string_view(reinterpret_cast<const char*>(data), size));
    const Table read = current_table();
    const std::string saved = top_forty_entries_bytes();
    if (saved.size() != std::size_t(TOP_ENTRIES) * 30)
        std::abort();
    read_top_forty_entries(saved);
    if (!same(current_table(), read) || top_forty_entries_bytes() != saved)
        std::abort(); // a saved table did not read back as it was
    return 0;
}
