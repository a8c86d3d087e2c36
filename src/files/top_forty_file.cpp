// The Top Forty file on disk: read at start-up, created when missing, and a new name merged into
// it as it stands at the time of the save, so that copies of the game sharing it lose no entry.
#include <cstring>
#include <string>

#include "files/top_forty.h"
#include "files/top_forty_vacant_entry.h"
#include "platform/disk.h"
#include "platform/failure_report.h"

namespace {

constexpr const char* TOP_FORTY_PATH = "kelvox.t40";
// Far more than forty entries need even with whitespace between the fields; the rest of a
// larger file is never looked at.
constexpr std::size_t READ_LIMIT_BYTES = 64 * 1024;
constexpr const char* NO_PLACE_LEFT = "better scores were saved meanwhile";

std::string save_failure;

struct NewEntry {
    char name[TOP_NAME_LENGTH + 1];
    std::int16_t level;
    std::uint32_t score;
};

NewEntry take_entry(int entry) {
    NewEntry taken{};
    std::memcpy(taken.name, top_names[entry], sizeof taken.name);
    taken.level = top_levels[entry];
    taken.score = top_scores[entry];
    return taken;
}

// The table in memory without the entry at index entry, the last place vacant.
void remove_entry(int entry) {
    for (int j = entry; j < TOP_ENTRIES - 1; ++j) {
        std::memcpy(top_names[j], top_names[j + 1], sizeof top_names[j]);
        top_levels[j] = top_levels[j + 1];
        top_scores[j] = top_scores[j + 1];
    }
    std::strcpy(top_names[TOP_ENTRIES - 1], TOP_FORTY_VACANT_NAME);
    top_levels[TOP_ENTRIES - 1] = TOP_FORTY_VACANT_LEVEL;
    top_scores[TOP_ENTRIES - 1] = 0;
}

bool tell_save(const pc::DiskResult& result, const std::string& refusal, const char* doing) {
    save_failure = result ? refusal : result.why();
    if (save_failure.empty())
        return true;
    pc::report_failure(std::string("cannot ") + doing + " " + TOP_FORTY_PATH + ": " + save_failure);
    return false;
}

} // namespace

void load_top_forty() {
    std::string bytes;
    pc::DiskResult result = pc::read_disk_file(TOP_FORTY_PATH, READ_LIMIT_BYTES, bytes);
    if (result.missing()) {
        create_top_forty_file();
        result = pc::read_disk_file(TOP_FORTY_PATH, READ_LIMIT_BYTES, bytes);
        // Not created either: the table lives in memory as a first start gives it.
        if (result.missing())
            bytes = vacant_top_forty_bytes();
    }
    if (!result && !result.missing()) {
        pc::report_failure(std::string("cannot read ") + TOP_FORTY_PATH + ": " + result.why() +
                           "; it is left as it is");
        bytes = vacant_top_forty_bytes();
    }
    read_top_forty_entries(bytes);
}

void refresh_top_forty() {
    std::string bytes;
    if (pc::read_disk_file(TOP_FORTY_PATH, READ_LIMIT_BYTES, bytes))
        read_top_forty_entries(bytes);
}

void create_top_forty_file() {
    // Another copy may have made it since it was found missing: that one stays.
    const pc::DiskResult result = pc::change_disk_file(
        TOP_FORTY_PATH, READ_LIMIT_BYTES,
        [](const pc::DiskResult& read, const std::string&) -> std::optional<std::string> {
            if (!read.missing())
                return std::nullopt;
            return vacant_top_forty_bytes();
        });
    tell_save(result, "", "create");
}

bool save_top_forty(int& entry) {
    const NewEntry saving = take_entry(entry);
    std::string refusal;
    const pc::DiskResult result = pc::change_disk_file(
        TOP_FORTY_PATH, READ_LIMIT_BYTES,
        [&](const pc::DiskResult& read, const std::string& bytes) -> std::optional<std::string> {
            if (!read && !read.missing()) {
                refusal = "it could not be read (" + read.why() + ")";
                return std::nullopt;
            }
            if (read)
                read_top_forty_entries(bytes);
            else
                remove_entry(entry); // gone from the disk: the table last seen is what there is
            entry = insert_top_forty_entry(saving.score, saving.level, saving.name);
            if (entry == TOP_ENTRIES) {
                refusal = NO_PLACE_LEFT;
                return std::nullopt;
            }
            return top_forty_entries_bytes();
        });
    return tell_save(result, refusal, "save");
}

const std::string& top_forty_save_failure() {
    return save_failure;
}
