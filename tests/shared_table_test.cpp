// Copies of the game sharing one Top Forty: a game held while the table changes under it, and
// many simulators saving at once while a reader polls the file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/sim_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TABLE_FILE = "kelvox.t40";
constexpr std::size_t TABLE_BYTES = 1200;
constexpr int FIFO_WAIT_S = 60;
const std::string NOT_SAVED = "could not be saved";
const std::string SAVED_TABLE_PROMPT = "Press Any Key when Finished";

// Past the title, down to "Play Kelvox" and a few ticks of play.
const std::string PLAY =
    "wait 20000\nkey Space\nuntil-text \"Exit\"\n"
    "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\nuntil-tick 30\n";
// Ctrl and Alt end the game; the name is typed, then (after the lines of before_enter) taken.
std::string quit_and_name(const std::string& name, const std::string& before_enter = "") {
    return "down Ctrl\ndown Alt\nwait 1000\nup Ctrl\nup Alt\nuntil-text \"PLAYER'S NAME\"\n"
           "wait 200\ntype " +
           name + "\n" + before_enter + "key Enter\n";
}

std::string entry_bytes(const std::string& name, int level, unsigned long score) {
    char bytes[64];
    std::snprintf(bytes, sizeof bytes, "%20s%3d%7lu", name.c_str(), level, score);
    return bytes;
}

// Forty entries prefix00..prefix39 of one score.
std::string table_of(const std::string& prefix, unsigned long score) {
    std::string table;
    for (int i = 0; i < 40; ++i)
        table += entry_bytes(prefix + (i < 10 ? "0" : "") + std::to_string(i), 1, score);
    return table;
}

// A typed name as the file holds it: 20 characters, blanks as 0xFF.
std::string typed(const std::string& name) {
    return name + std::string(20 - name.size(), '\xFF');
}

bool holds(const std::string& table, const std::string& name) {
    return table.find(typed(name)) != std::string::npos;
}

// The first run in a folder, which the others then share: it only starts and closes.
simtest::SimRun shared_folder(const std::string& table) {
    simtest::SimOptions options;
    options.script = "close\n";
    options.files[TABLE_FILE] = table;
    return simtest::run_sim(options);
}

simtest::SimRun run_in(const simtest::SimRun& folder, const std::string& script) {
    simtest::SimOptions options;
    options.script = script;
    options.words = {"QUIET"};
    options.in_dir_of = &folder;
    return simtest::run_sim(options);
}

// Reads a FIFO to its end once a writer has come and gone; false when none came in time. The
// simulator's `screen` to a FIFO blocks until this reader opens it.
bool drain_fifo(const fs::path& fifo) {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(FIFO_WAIT_S);
    bool drained = false;
    while (!drained && std::chrono::steady_clock::now() < give_up) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        drained = ::read(fd, buffer, sizeof buffer) == 0;
    }
    ::close(fd);
    return drained;
}

struct Meanwhile {
    const char* what;
    std::function<void(const simtest::SimRun& folder)> change; // done while the game is held
    std::vector<std::string> kept;                             // names the table keeps then
};

TEST(SharedTable, AGameHeldWhileTheTableChangesKeepsWhatWasSavedMeanwhile) {
    const Meanwhile cases[] = {
        {"another player saves",
         [](const simtest::SimRun& folder) {
             const simtest::SimRun other =
                 run_in(folder, PLAY + quit_and_name("Second") + "wait 500\nclose\n");
             EXPECT_EQ(other.status, 0) << other.err;
         },
         {"Second", "Old00", "Old37"}},
        {"a backup put back",
         [](const simtest::SimRun& folder) {
             write_bytes(folder.dir() / "backup", table_of("Back", 10));
             fs::rename(folder.dir() / "backup", folder.dir() / TABLE_FILE);
         },
         {"Back00", "Back38"}},
    };
    for (const Meanwhile& meanwhile : cases) {
        SCOPED_TRACE(meanwhile.what);
        const simtest::SimRun folder = shared_folder(table_of("Old", 5));
        ASSERT_EQ(folder.status, 0) << folder.err;
        for (const char* fifo : {"arrived", "release"})
            ASSERT_EQ(::mkfifo((folder.dir() / fifo).c_str(), 0600), 0);
        simtest::SimRun held;
        std::thread first([&] {
            // Held while typing the name, the table already drawn.
            held =
                run_in(folder, PLAY + quit_and_name("First", "screen arrived\nscreen release\n") +
                                   "until-text \"" + SAVED_TABLE_PROMPT +
                                   "\"\nscreen shown.txt\nkey Space\nuntil-text "
                                   "\"Exit\"\nclose\n");
        });
        const bool arrived = drain_fifo(folder.dir() / "arrived");
        if (arrived)
            meanwhile.change(folder);
        EXPECT_TRUE(drain_fifo(folder.dir() / "release"));
        first.join();
        ASSERT_TRUE(arrived) << held.err;
        EXPECT_EQ(held.status, 0) << held.err;

        const std::string table = folder.file(TABLE_FILE);
        EXPECT_EQ(table.size(), TABLE_BYTES);
        EXPECT_TRUE(holds(table, "First"));
        for (const std::string& name : meanwhile.kept)
            EXPECT_NE(table.find(name), std::string::npos) << name << " was lost";
        // The held player sees the table as saved, their name in it, and no failure.
        const std::string shown = folder.file("shown.txt");
        EXPECT_NE(shown.find("First"), std::string::npos) << shown;
        EXPECT_NE(shown.find(meanwhile.kept.front()), std::string::npos) << shown;
        EXPECT_EQ(shown.find(NOT_SAVED), std::string::npos) << shown;
    }
}

// Polls the table until stopped: how often it was read, and how often it was not whole.
class TableReader {
  public:
    explicit TableReader(fs::path path)
        : thread_([this, path] {
              while (!done_) {
                  const std::string bytes = read_bytes(path);
                  ++reads_;
                  if (bytes.size() != TABLE_BYTES)
                      ++short_reads_;
              }
          }) {}
    ~TableReader() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    long reads() const { return reads_; }
    long short_reads() const { return short_reads_; }

  private:
    std::atomic<bool> done_ = false;
    std::atomic<long> reads_ = 0;
    std::atomic<long> short_reads_ = 0;
    std::thread thread_;
};

TEST(SharedTable, SimulatorsSavingAtOnceKeepEveryEntryAndTellTheTruth) {
    constexpr int ROUNDS = 5;
    constexpr int PLAYERS = 8;
    int made = 0, kept = 0, told_saved = 0, told_not_saved = 0, shown_again = 0;
    long reads = 0, short_reads = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const simtest::SimRun folder = shared_folder(table_of("Old", 5));
        ASSERT_EQ(folder.status, 0) << folder.err;
        std::vector<std::string> names;
        for (int player = 0; player < PLAYERS; ++player)
            names.push_back("R" + std::to_string(round) + "P" + std::to_string(player));
        std::vector<simtest::SimRun> runs(PLAYERS);
        TableReader reader(folder.dir() / TABLE_FILE);
        std::vector<std::thread> players;
        for (int player = 0; player < PLAYERS; ++player)
            players.emplace_back([&, player] {
                runs[player] =
                    run_in(folder, PLAY + quit_and_name(names[player]) + "wait 500\nscreen " +
                                       names[player] + ".txt\nclose\n");
            });
        for (std::thread& player : players)
            player.join();
        reader.stop();
        reads += reader.reads();
        short_reads += reader.short_reads();

        const std::string table = folder.file(TABLE_FILE);
        EXPECT_EQ(table.size(), TABLE_BYTES);
        for (int player = 0; player < PLAYERS; ++player) {
            SCOPED_TRACE(names[player]);
            EXPECT_EQ(runs[player].status, 0) << runs[player].err;
            ++made;
            const bool in_table = holds(table, names[player]);
            kept += in_table;
            const std::string shown = folder.file(names[player] + ".txt");
            const bool told_failure = shown.find(NOT_SAVED) != std::string::npos;
            told_not_saved += told_failure;
            told_saved += !told_failure;
            EXPECT_EQ(told_failure, !in_table) << shown;
            EXPECT_TRUE(in_table) << "every score beats the old entries";
            // A player who sees the table again sees their own name in it.
            if (shown.find(SAVED_TABLE_PROMPT) != std::string::npos) {
                ++shown_again;
                EXPECT_NE(shown.find(names[player]), std::string::npos) << shown;
            }
        }
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.dir()))
            if (entry.path().filename().string().starts_with(std::string(TABLE_FILE) + ".new"))
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << "temporaries left behind";
    }
    EXPECT_EQ(short_reads, 0);
    std::printf("shared table: %d players in %d rounds of %d at once: %d entries made, %d kept; "
                "%d told saved, %d told not saved, %d shown the merged table; %ld reads of the "
                "table, %ld not whole\n",
                made, ROUNDS, PLAYERS, made, kept, told_saved, told_not_saved, shown_again, reads,
                short_reads);
}

} // namespace
