// The Top Forty file on disk: read at start-up, created when missing, replaced after a new name.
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

// Set when the file exists but could not be read: saving would wipe entries we never saw.
std::string unreadable_reason;
std::string save_failure;

bool replace_file(const std::string& bytes, const char* doing) {
    const pc::DiskResult result = pc::replace_disk_file(TOP_FORTY_PATH, bytes);
    if (result) {
        save_failure.clear();
        return true;
    }
    save_failure = result.why();
    pc::report_failure(std::string("cannot ") + doing + " " + TOP_FORTY_PATH + ": " + save_failure);
    return false;
}

} // namespace

void load_top_forty() {
    unreadable_reason.clear();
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
        unreadable_reason = result.why();
        pc::report_failure(std::string("cannot read ") + TOP_FORTY_PATH + ": " + unreadable_reason +
                           "; it is left as it is");
        bytes = vacant_top_forty_bytes();
    }
    read_top_forty_entries(bytes);
}

void create_top_forty_file() {
    replace_file(vacant_top_forty_bytes(), "create");
}

bool save_top_forty() {
    if (!unreadable_reason.empty()) {
        save_failure = "it could not be read (" + unreadable_reason + ")";
        pc::report_failure(std::string("cannot save ") + TOP_FORTY_PATH + ": " + save_failure);
        return false;
    }
    return replace_file(top_forty_entries_bytes(), "save");
}

const std::string& top_forty_save_failure() {
    return save_failure;
}
