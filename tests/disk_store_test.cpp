// The disk's changes with a store beyond the folder, as the page keeps its files for its tabs:
// the table is merged into what the store holds, kept there after, and what the store refuses
// is told as the save's failure.
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/top_forty.h"
#include "platform/disk.h"
#include "support/scratch_dir.h"

namespace {

std::string table_of(const std::string& name, std::uint32_t score) {
    std::string bytes;
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        const std::string score_text = std::to_string(score - std::uint32_t(i));
        bytes += std::string(TOP_NAME_LENGTH - name.size(), ' ') + name + "  1" +
                 std::string(7 - score_text.size(), ' ') + score_text;
    }
    return bytes;
}

// The other tabs' storage: what fetch puts in the folder, what keep finds there.
class MemoryStore : public pc::DiskStore {
  public:
    std::optional<std::string> stored;
    pc::DiskResult fetch_answer;
    pc::DiskResult keep_answer;
    std::vector<std::string> calls;

    pc::DiskResult fetch_locked(const std::string& path) override {
        calls.push_back("fetch " + path);
        if (fetch_answer && stored)
            write_bytes(path, *stored);
        return fetch_answer;
    }
    pc::DiskResult keep_unlock(const std::string& path, bool changed) override {
        calls.push_back(std::string(changed ? "keep " : "unlock ") + path);
        if (changed && keep_answer)
            stored = read_bytes(path);
        return keep_answer;
    }
};

class DiskWithStore : public ::testing::Test {
  protected:
    void SetUp() override {
        write_bytes("kelvox.t40", table_of("Mine", 50000));
        load_top_forty();
        pc::install_disk_store(&store);
    }
    void TearDown() override { pc::install_disk_store(nullptr); }

    // A new best of 90000 saved; its place after the save.
    bool save_best(int& place) {
        place = insert_top_forty_entry(90000, 3, "Newest");
        return save_top_forty(place);
    }

    ScratchDir scratch;
    MemoryStore store;
};

TEST_F(DiskWithStore, TheTableIsMergedIntoTheStoredOneAndKeptThere) {
    store.stored = table_of("Theirs", 80000);
    int place = 0;
    ASSERT_TRUE(save_best(place));
    EXPECT_EQ(place, 0);
    EXPECT_STREQ(top_names[1], "Theirs"); // the stored table, not the one loaded at start
    ASSERT_TRUE(store.stored);
    EXPECT_EQ(store.stored->substr(0, 30), std::string(14, ' ') + "Newest  3  90000");
    EXPECT_EQ(*store.stored, read_bytes("kelvox.t40"));
    EXPECT_EQ(store.calls, (std::vector<std::string>{"fetch kelvox.t40", "keep kelvox.t40"}));
}

TEST_F(DiskWithStore, WhatTheStoreRefusesIsTheSavesFailure) {
    struct Case {
        const char* what;
        pc::DiskResult fetch;
        pc::DiskResult keep;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"a full storage", {}, {ENOSPC}, {"fetch kelvox.t40", "keep kelvox.t40"}},
        {"a lock another tab keeps", {pc::LOCK_BUSY}, {}, {"fetch kelvox.t40"}},
        {"a storage that cannot be read", {EIO}, {}, {"fetch kelvox.t40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.calls.clear();
        store.fetch_answer = c.fetch;
        store.keep_answer = c.keep;
        store.stored.reset();
        int place = 0;
        EXPECT_FALSE(save_best(place));
        const pc::DiskResult told = c.fetch ? c.keep : c.fetch;
        EXPECT_EQ(top_forty_save_failure(), told.why());
        EXPECT_FALSE(store.stored);
        EXPECT_EQ(store.calls, c.calls);
    }
}

TEST_F(DiskWithStore, AChangeThatWritesNothingOnlyUnlocks) {
    store.stored = table_of("Theirs", 80000);
    create_top_forty_file(); // the file is there: it stays as fetched
    EXPECT_EQ(read_bytes("kelvox.t40"), *store.stored);
    EXPECT_EQ(store.calls, (std::vector<std::string>{"fetch kelvox.t40", "unlock kelvox.t40"}));
}

} // namespace
