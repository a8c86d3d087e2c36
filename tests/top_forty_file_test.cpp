// The Top Forty file: byte layout, reading back, damaged files, unwritable places.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "files/top_forty.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TABLE_FILE = "kelvox.t40";
// One vacant entry as the file is first created.
const std::string VACANT_BYTES = "Vacant                0   1000";

// One row of the table, gathered from the three parallel arrays. Its numbers are wider than a
// field in the file, so a case can hold a value that has to be cut down when written.
struct Entry {
    std::string name;
    int level;
    unsigned long score;
    bool operator==(const Entry&) const = default;
};
// Two forms on disk read back as this: the name followed by blanks, as in VACANT_BYTES, and the
// name preceded by blanks, as a save writes it.
const Entry VACANT{"Vacant", 0, 1000};
// An entry that a short or damaged file does not give whole: below every score that was read.
const Entry UNREAD{"Vacant", 0, 0};

std::string repeat(const std::string& bytes, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += bytes;
    return all;
}

// The table as it stands before anything is loaded: empty names, zeros.
void clear_table() {
    std::memset(top_names, 0, sizeof top_names);
    std::memset(top_levels, 0, sizeof top_levels);
    std::memset(top_scores, 0, sizeof top_scores);
}

void set_table(const std::vector<Entry>& entries) {
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        const Entry& entry = i < int(entries.size()) ? entries[i] : VACANT;
        // strncpy adds no NUL when the name fills all 20 characters, so the next line sets it.
        // Rows past the end of entries become vacant, leaving nothing from an earlier case.
        std::strncpy(top_names[i], entry.name.c_str(), TOP_NAME_LENGTH);
        top_names[i][TOP_NAME_LENGTH] = '\0';
        top_levels[i] = std::int16_t(entry.level);
        top_scores[i] = std::uint32_t(entry.score);
    }
}

std::vector<Entry> table() {
    std::vector<Entry> entries;
    for (int i = 0; i < TOP_ENTRIES; ++i)
        entries.push_back({top_names[i], top_levels[i], top_scores[i]});
    return entries;
}

// The given entries first, vacant ones after them.
std::vector<Entry> then_vacant(std::vector<Entry> entries) {
    // resize also cuts, so a longer list would lose its tail; the result has TOP_ENTRIES rows
    // either way, as expect_table() needs.
    entries.resize(TOP_ENTRIES, VACANT);
    return entries;
}
std::vector<Entry> then_unread(std::vector<Entry> entries) {
    entries.resize(TOP_ENTRIES, UNREAD);
    return entries;
}

// One entry as the game writes it.
std::string entry_bytes(const std::string& name, int level, unsigned long score) {
    char bytes[64];
    // The widths 20, 3 and 7 make 30 bytes, but they are minimums: level 1234 would make 31 and
    // shift every later entry. A name also ends at its first NUL, so the damaged name with a
    // leading NUL is put together by hand in load_cases().
    std::snprintf(bytes, sizeof bytes, "%20s%3d%7lu", name.c_str(), level, score);
    return std::string(bytes, std::strlen(bytes));
}
// A name as name entry leaves it: 20 characters, blanks as 0xFF.
std::string typed(std::string name) {
    // "007" gets 17 filler bytes. The name must not be longer than 20, or the unsigned subtraction
    // wraps round.
    return name.append(TOP_NAME_LENGTH - name.size(), '\xFF');
}

void expect_table(const std::vector<Entry>& expected) {
    const std::vector<Entry> actual = table();
    for (int i = 0; i < TOP_ENTRIES; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].level, expected[i].level);
        EXPECT_EQ(actual[i].score, expected[i].score);
    }
}

class TopFortyFile : public ::testing::Test {
  protected:
    // The table is global and outlasts a test, so each one starts by wiping what the last one
    // left.
    void SetUp() override { clear_table(); }
    ScratchDir scratch;
};

struct LoadCase {
    const char* what;
    std::optional<std::string> file; // nothing: no file at all
    std::vector<Entry> expected;     // 40 entries
};

// Many of these files are built to catch a reader that does not split by column. If it skipped
// blanks and then took up to seven digits, the score 20 followed by the name "007" would become
// 20007. A missing file and an empty one also differ: the first gives vacant entries worth 1000,
// the second unread ones worth 0.
std::vector<LoadCase> load_cases() {
    // Ten entries of 30 bytes. The case cut inside an entry adds 23 more, a name and a level
    // without a score, and that partial entry is dropped whole instead of keeping its name.
    const std::string ten_entries = repeat("              Player 42 123456", 10);
    return {
        {"a first start", std::nullopt, then_vacant({})},
        {"widest fields abutting",
         "ABCDEFGHIJKLMNOPQRST9999999999              Second 12   5000" + repeat(VACANT_BYTES, 38),
         then_vacant({{"ABCDEFGHIJKLMNOPQRST", 999, 9999999}, {"Second", 12, 5000}})},
        {"0xFF bytes in a name",
         "               \xFF\xFF"
         "Ab\xFF"
         "  5   2000" +
             repeat(VACANT_BYTES, 39),
         then_vacant({{"\xFF\xFF"
                       "Ab\xFF",
                       5, 2000}})},
        {"ten entries only", ten_entries,
         then_unread(std::vector<Entry>(10, Entry{"Player", 42, 123456}))},
        {"cut inside an entry", ten_entries + "                Half  7",
         then_unread(std::vector<Entry>(10, Entry{"Player", 42, 123456}))},
        {"an empty file", std::string(), then_unread({})},
        {"a typed name beginning with digits below a short score",
         entry_bytes("Above", 3, 20) + entry_bytes(typed("007"), 1, 15) + repeat(VACANT_BYTES, 38),
         then_vacant({{"Above", 3, 20}, {typed("007"), 1, 15}})},
        {"a name of digits only",
         entry_bytes("Short", 1, 9) + entry_bytes("12345678901234567890", 2, 8) +
             entry_bytes("99", 1, 7) + repeat(VACANT_BYTES, 37),
         then_vacant({{"Short", 1, 9}, {"12345678901234567890", 2, 8}, {"99", 1, 7}})},
        {"blanks then digits in a name",
         entry_bytes("Top", 12, 400) +
             entry_bytes(typed("\xFF\xFF"
                               "42"),
                         9, 300) +
             repeat(VACANT_BYTES, 38),
         then_vacant({{"Top", 12, 400},
                      {typed("\xFF\xFF"
                             "42"),
                       9, 300}})},
        {"a leading NUL in a damaged name",
         entry_bytes("First", 4, 900) + std::string(1, '\0') + "Bob" + std::string(16, '\xFF') +
             "  2    800" + entry_bytes("Third", 1, 700) + repeat(VACANT_BYTES, 37),
         then_vacant({{"First", 4, 900},
                      {"\xFF"
                       "Bob" +
                           std::string(16, '\xFF'),
                       2, 800},
                      {"Third", 1, 700}})},
    };
}

TEST_F(TopFortyFile, LoadGivesTheEntriesAndASaveKeepsThemInStep) {
    for (const LoadCase& load_case : load_cases()) {
        SCOPED_TRACE(load_case.what);
        clear_table();
        fs::remove(TABLE_FILE);
        // An empty string still creates a file, of no bytes; just the missing value leaves the
        // load without one, and then the load creates it.
        if (load_case.file)
            write_bytes(TABLE_FILE, *load_case.file);

        load_top_forty();
        expect_table(load_case.expected);
        if (load_case.file)
            EXPECT_EQ(read_bytes(TABLE_FILE), *load_case.file) << "loading rewrote the file";
        else
            EXPECT_EQ(read_bytes(TABLE_FILE), repeat(VACANT_BYTES, 40));

        // A new entry merged into the file as loaded keeps every other entry in step.
        const Entry best{"Best", 2, 999999};
        // The new score beats all loaded ones except 9999999 in the widest-fields case, so entry
        // is 1 there and 0 elsewhere.
        int entry = insert_top_forty_entry(std::uint32_t(best.score), std::int16_t(best.level),
                                           best.name.c_str());
        ASSERT_LT(entry, TOP_ENTRIES);
        EXPECT_TRUE(save_top_forty(entry));
        // Forty entries of 30 bytes: the save writes a full table even where the loaded file held
        // 0, 300 or 323 bytes.
        EXPECT_EQ(read_bytes(TABLE_FILE).size(), 1200u);
        std::vector<Entry> expected = load_case.expected;
        // entry is used as the save left it, since saving can change the place. The insertion
        // makes 41 rows, and the resize drops the last, as the table does.
        expected.insert(expected.begin() + entry, best);
        expected.resize(TOP_ENTRIES);
        // Wiping the arrays first means the rows compared next must have come from the file.
        clear_table();
        load_top_forty();
        expect_table(expected);
    }
}

// read_back differs from entry where the save had to limit a number or fill up the name.
struct SaveCase {
    const char* what;
    Entry entry;
    std::string bytes; // what the entry is written as
    Entry read_back;
};

TEST_F(TopFortyFile, SaveWritesFixedWidthFieldsThatReadBack) {
    // A name made up to 20 characters with blanks, as written in front of a full level.
    const auto full = [](std::string name) { return name.append(20 - name.size(), '\xFF'); };
    // A field that fills its columns leaves no blank to part it from the one before, so that one
    // is filled up too. For Bob, 42, 1234567 the score takes all seven columns, the level becomes
    // "042", and the name gets 17 bytes of 0xFF after it. With 999999 a blank remains, and the
    // name and level are padded with blanks in front. Levels are held to -99 to 999 and scores to
    // 9999999.
    const SaveCase cases[] = {
        {"widest fields",
         {"ABCDEFGHIJKLMNOPQRST", 999, 9999999},
         "ABCDEFGHIJKLMNOPQRST9999999999",
         {"ABCDEFGHIJKLMNOPQRST", 999, 9999999}},
        {"vacant as read back", VACANT, "              Vacant  0   1000", VACANT},
        {"narrow fields",
         {"Bob", 42, 999999},
         "                 Bob 42 999999",
         {"Bob", 42, 999999}},
        {"full level after a short name",
         {"Deep", 120, 5000},
         full("Deep") + "120   5000",
         {full("Deep"), 120, 5000}},
        {"lowest level after a short name",
         {"Neg", -99, 0},
         full("Neg") + "-99      0",
         {full("Neg"), -99, 0}},
        {"full score after a short level",
         {"ABCDEFGHIJKLMNOPQRST", 5, 1234567},
         "ABCDEFGHIJKLMNOPQRST0051234567",
         {"ABCDEFGHIJKLMNOPQRST", 5, 1234567}},
        {"full score after a negative level",
         {"Minus", -5, 1000000},
         full("Minus") + "-051000000",
         {full("Minus"), -5, 1000000}},
        {"full score, short level and name",
         {"Bob", 42, 1234567},
         full("Bob") + "0421234567",
         {full("Bob"), 42, 1234567}},
        {"level too wide",
         {"High", 1234, 50},
         full("High") + "999     50",
         {full("High"), 999, 50}},
        {"level too low", {"Low", -500, 5}, full("Low") + "-99      5", {full("Low"), -99, 5}},
        {"score too wide",
         {"Rich", 7, 12345678},
         full("Rich") + "0079999999",
         {full("Rich"), 7, 9999999}},
        {"largest score",
         {"Max", 1, 4294967295ul},
         full("Max") + "0019999999",
         {full("Max"), 1, 9999999}},
    };
    const Entry next{"Next", 3, 4000};
    for (const SaveCase& save_case : cases) {
        SCOPED_TRACE(save_case.what);
        // The second entry shows that the first takes exactly 30 bytes: one byte more or less
        // would shift "Next" and spoil its comparison.
        set_table({save_case.entry, next});
        // The bytes are written directly, without save_top_forty(), so no merge with an earlier
        // file plays a part in this test.
        write_bytes(TABLE_FILE, top_forty_entries_bytes());
        const std::string bytes = read_bytes(TABLE_FILE);
        ASSERT_EQ(bytes.size(), 1200u);
        EXPECT_EQ(bytes.substr(0, 30), save_case.bytes);
        EXPECT_EQ(bytes.substr(30, 30), "                Next  3   4000");

        clear_table();
        load_top_forty();
        expect_table(then_vacant({save_case.read_back, next}));
    }
}

TEST_F(TopFortyFile, SaveLeavesOnlyTheTableFileAndItsLock) {
    load_top_forty();
    int place = insert_top_forty_entry(5000, 2, "Saver");
    EXPECT_TRUE(save_top_forty(place));
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the comparison. An
    // extra name would mean that the save left a working file behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{TABLE_FILE, std::string(TABLE_FILE) + ".lock"}));
}

TEST_F(TopFortyFile, APlaceThatTakesNoFileKeepsAVacantTableInMemory) {
    struct Case {
        const char* place;
        // Spoils the fresh current directory.
        void (*spoil)(const fs::path& dir);
        // What is left on disk after the save.
        void (*expect_left)(const fs::path& dir);
    };
    const Case cases[] = {
        {"a directory removed under the program", [](const fs::path& dir) { fs::remove(dir); },
         [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir)); }},
        {"a read-only directory",
         [](const fs::path& dir) {
             // Read and execute without write: names can still be looked up, which the check
             // afterwards needs, but no file can be created.
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](const fs::path&) { EXPECT_FALSE(fs::exists(TABLE_FILE)); }},
        {"a directory in the table file's place",
         [](const fs::path&) { fs::create_directory(TABLE_FILE); },
         [](const fs::path& dir) {
             EXPECT_TRUE(fs::is_directory(TABLE_FILE));
             // The two are the directory in the table's place and the lock file; a working file
             // left by the failed save would make three.
             EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
                 << "more than the table and its lock";
         }},
    };
    // Root is not bound by the read-only mode, so under root that case would not fail as it must.
    as_unprivileged_user([&cases] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.place);
            // Made inside the part, so it belongs to the user who runs it and the owner
            // permissions apply to that user. Each case gets a new one, as the spoiling cannot be
            // undone for the next.
            ScratchDir place;
            clear_table();
            c.spoil(place.path());
            load_top_forty();
            expect_table(then_vacant({}));
            int entry = insert_top_forty_entry(99999, 9, "Champion");
            EXPECT_FALSE(save_top_forty(entry));
            // A save that fails because of the disk keeps the new entry in memory, so the player
            // still sees it in the table.
            expect_table(then_vacant({{"Champion", 9, 99999}}));
            c.expect_left(place.path());
        }
    });
}

TEST_F(TopFortyFile, ASaveThatCannotBeWrittenLeavesTheOldTable) {
    const std::string old_file = "            Oldtimer 12  77777" + repeat(VACANT_BYTES, 39);
    write_bytes(TABLE_FILE, old_file);
    load_top_forty();
    // The new table cannot be put beside the old one.
    fs::create_directory(std::string(TABLE_FILE) + ".new." + std::to_string(::getpid()));
    int entry = insert_top_forty_entry(88888, 1, "Newcomer");
    EXPECT_FALSE(save_top_forty(entry));
    // The old bytes must be unchanged, which shows that the table is not opened for writing before
    // its replacement is complete.
    EXPECT_EQ(read_bytes(TABLE_FILE), old_file);
}

// What was saved since the load decides where the new entry goes, or that it has no place left.
TEST_F(TopFortyFile, ASaveMergesTheNewEntryIntoTheFileAsItIsNow) {
    struct Case {
        const char* what;
        unsigned long meanwhile_score; // of the forty entries another copy saved meanwhile
        unsigned long new_score;
        int place; // of the new entry in the table as saved; TOP_ENTRIES: not saved
    };
    // Equal scores rank the earlier entry first, so forty entries of 2000 leave no place for a new
    // 2000. Against forty of 1500 it goes to place 0 and the last of them drops out.
    const Case cases[] = {
        {"below better scores", 3000, 2000, TOP_ENTRIES},
        {"below equal scores", 2000, 2000, TOP_ENTRIES},
        {"above worse scores", 1500, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file, so the load starts from vacant entries of 1000 and the
        // new score of 2000 goes in at place 0.
        fs::remove(TABLE_FILE);
        clear_table();
        load_top_forty();
        int entry = insert_top_forty_entry(std::uint32_t(c.new_score), 4, "Late");
        ASSERT_EQ(entry, 0);
        const std::string meanwhile = repeat(entry_bytes("Other", 2, c.meanwhile_score), 40);
        // Replaces the file after the load and the insertion, as another copy of the program
        // would, so the table in memory is out of date when the save begins.
        write_bytes(TABLE_FILE, meanwhile);

        EXPECT_EQ(save_top_forty(entry), c.place < TOP_ENTRIES);
        // The save changes entry through its argument: it becomes the place in the merged table,
        // or TOP_ENTRIES when the new score did not get in.
        EXPECT_EQ(entry, c.place);
        std::vector<Entry> expected(TOP_ENTRIES, Entry{"Other", 2, c.meanwhile_score});
        if (c.place < TOP_ENTRIES) {
            expected.insert(expected.begin() + c.place, Entry{"Late", 4, c.new_score});
            expected.resize(TOP_ENTRIES);
            EXPECT_EQ(top_forty_save_failure(), "");
        } else {
            // Losing the place is reported as a failed save with its own message, and the other
            // copy's file stays byte for byte as it was.
            EXPECT_EQ(read_bytes(TABLE_FILE), meanwhile) << "nothing to write";
            EXPECT_EQ(top_forty_save_failure(), "better scores were saved meanwhile");
        }
        expect_table(expected); // the table as saved is the one in memory
        clear_table();
        load_top_forty();
        expect_table(expected);
    }
}

} // namespace
