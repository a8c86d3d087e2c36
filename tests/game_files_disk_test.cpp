// The game's files against what a player's disk holds: links, FIFOs, leftovers of a killed save,
// read-only files, files that exist but cannot be read, and writes that fail.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "files/calibration_file.h"
#include "files/top_forty.h"
#include "support/fifo_unblocker.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Each entry is 30 bytes: 12 blanks, the 8 letters of the name, a blank, a two-digit level, 2
// blanks and a five-digit score. Scores fall by one from 77770, so the entries are already in rank
// order and no two are alike.
const std::string OLD_TABLE = [] {
    std::string bytes;
    for (int i = 0; i < TOP_ENTRIES; ++i)
        bytes += "            Oldtimer 12  " + std::to_string(77770 - i);
    return bytes;
}();
// Four raw bytes, not text. 180 and 200 do not fit a signed char, and a braced list refuses a
// narrowing conversion, hence the casts.
const std::string OLD_CALIBRATION = {60, 61, char(180), char(200)};

// One of the game's files that a save replaces whole, with a save whose bytes differ from OLD.
struct GameFile {
    // Relative to the current directory. It is a plain C string, so a comparison needs a
    // std::string on one side; two pointers would compare addresses.
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    std::function<void()> load;
    std::function<void()> save_new;
};

// Pairs each file's bytes with the calls that load and save it, so one test body can run over
// both. new_table is one new 30-byte entry followed by the old table less its last 30 bytes, so
// its size stays the same.
std::vector<GameFile> game_files() {
    // A new best merged in: the old last entry drops out.
    const std::string new_table =
        "            Newcomer  1  88880" + OLD_TABLE.substr(0, OLD_TABLE.size() - 30);
    return {
        {"kelvox.t40", OLD_TABLE, new_table, load_top_forty,
         [] {
             // 88880 beats the old best of 77770, so the entry ranks first, where new_table has
             // it. The value returned by the insert is handed on to the save.
             int entry = insert_top_forty_entry(88880, 1, "Newcomer");
             save_top_forty(entry);
         }},
        {"kelvox.joy",
         OLD_CALIBRATION,
         {9, 8, 7, 6},
         load_joystick_calibration,
         [] {
             // Set right before the save, so that the bytes written come from here and not from
             // what the load before it left in the global.
             calibration = JoystickCalibration{9, 8, 7, 6};
             save_joystick_calibration();
         }},
    };
}

// A directory is iterated in no specified order; sorting lets the tests compare the result with a
// literal list. Subdirectories are named but not entered.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// For comparing a directory before and after a save that was refused: a lock file that the attempt
// leaves behind is not counted as a change.
std::vector<std::string> without_locks(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) { return name.ends_with(".lock"); });
    return names;
}

// Deletes everything in the current directory, so a test may call it only while it stands in a
// scratch directory. The names are collected first, so nothing is removed under a running
// iterator.
void clear_dir() {
    for (const std::string& name : names_in(".")) {
        std::error_code ignored;
        // An earlier case may have left an entry without the owner's permissions, which would stop
        // a directory from being emptied. With nofollow a link's target is not touched; a system
        // that cannot change a link itself reports an error, which is dropped.
        fs::permissions(name, fs::perms::owner_all,
                        fs::perm_options::add | fs::perm_options::nofollow, ignored);
        // Removes a link and not what it points to. Without an error_code it throws, so a
        // directory that cannot be emptied fails the test at once.
        fs::remove_all(name);
    }
}

// What the code under test writes on standard error, through a pipe: no file, so no limit on a
// file's size applies to it. The lines are short enough for the pipe's buffer.
class StderrCapture {
  public:
    StderrCapture() {
        // Text still buffered belongs to the old standard error and must leave before the
        // descriptor is redirected.
        std::fflush(stderr);
        if (::pipe(pipe_) != 0)
            throw std::runtime_error("no pipe");
        // The duplicate keeps the real standard error open for take() to restore. A value of 0 or
        // more also marks the capture as still running.
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(pipe_[1], STDERR_FILENO);
    }
    // Gives standard error back even when a failed ASSERT or an exception leaves the test before
    // take() is called.
    ~StderrCapture() { take(); }
    // A copy would share the descriptors, and both objects would restore and close them.
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Ends the capture and returns its text; a second call returns the same text again. The order
    // matters: both write ends of the pipe, descriptor 2 and pipe_[1], must be gone before the
    // read, or the loop would wait forever for an end of file.
    std::string take() {
        if (saved_ < 0)
            return text_;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        // From here on the destructor's call of take() does nothing but return the text, so no
        // descriptor is closed twice.
        saved_ = -1;
        ::close(pipe_[1]);
        char buffer[4096];
        ssize_t got = 0;
        // read() gives 0 once the pipe is drained and has no writer left, and a negative number on
        // an error; both end the loop.
        while ((got = ::read(pipe_[0], buffer, sizeof buffer)) > 0)
            text_.append(buffer, std::size_t(got));
        ::close(pipe_[0]);
        return text_;
    }

  private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::string text_;
};

class GameFilesOnDisk : public ::testing::Test {
  protected:
    void SetUp() override { keyboard_mode = 1; }
    // The loads and saves work on globals, which outlive the fixture, so the next test would
    // otherwise start with this one's calibration.
    void TearDown() override {
        keyboard_mode = 1;
        calibration = JoystickCalibration{};
    }
    ScratchDir scratch;
};

TEST_F(GameFilesOnDisk, SymlinkedFilesStayLinksToTheirNewContent) {
    for (const GameFile& file : game_files()) {
        // Once straight to the file and once through a second link, so a save that resolves a
        // single link and replaces what it finds there would destroy "chain".
        for (const char* target : {"store/saved", "chain"}) {
            SCOPED_TRACE(std::string(file.name) + " linked to " + target);
            fs::remove_all("store");
            fs::remove_all("chain");
            // Removes the link left by the previous round and not its target; create_symlink fails
            // if the name is taken.
            fs::remove(file.name);
            fs::create_directory("store");
            write_bytes("store/saved", file.old_bytes);
            if (std::string(target) == "chain")
                fs::create_symlink("store/saved", "chain"); // a link to a link
            fs::create_symlink(target, file.name);

            file.load();
            file.save_new();
            EXPECT_TRUE(fs::is_symlink(file.name)) << "the link was replaced by a plain file";
            EXPECT_EQ(read_bytes("store/saved"), file.new_bytes);
            // The lock stands beside the real file and not beside the link, so copies of the game
            // that reach the table by different links share one lock. No temporary file may be
            // left here either.
            EXPECT_EQ(names_in("store"), (std::vector<std::string>{"saved", "saved.lock"}));
        }
    }
}

TEST_F(GameFilesOnDisk, WhateverStandsAtTheTemporaryNameIsNeverWrittenThrough) {
    struct Planted {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Planted cases[] = {
        {"a link to a file of someone else's",
         [](const std::string& at) { fs::create_symlink("victim", at); }},
        {"a link to nowhere", [](const std::string& at) { fs::create_symlink("nowhere", at); }},
        {"the half-written file of a killed save",
         [](const std::string& at) { write_bytes(at, "half a tab"); }},
    };
    // The name saves used before the lock, and this process's own (its PID reused).
    const std::string suffixes[] = {".new", ".new." + std::to_string(::getpid())};
    // Every file is tried with every planted thing at every suffix, 2 * 3 * 2 = 12 rounds, each
    // from an emptied directory.
    for (const GameFile& file : game_files()) {
        for (const Planted& planted : cases)
            for (const std::string& suffix : suffixes) {
                SCOPED_TRACE(std::string(file.name) + suffix + ": " + planted.what);
                clear_dir();
                write_bytes("victim", "precious");
                write_bytes(file.name, file.old_bytes);
                planted.plant(file.name + suffix);

                file.load();
                file.save_new();
                // A save that opened the planted link for writing would have put its bytes into
                // "victim".
                EXPECT_EQ(read_bytes("victim"), "precious");
                // Opening a dangling link with O_CREAT creates its target, so this file would
                // appear if the save wrote through the link.
                EXPECT_FALSE(fs::exists("nowhere"));
                // Renaming the planted link onto the file's name would leave a link here.
                EXPECT_FALSE(fs::is_symlink(file.name));
                EXPECT_EQ(read_bytes(file.name), file.new_bytes);
                // The planted entry must be gone as well: neither a link nor a half-written file
                // may stay at the temporary name.
                EXPECT_EQ(names_in("."),
                          (std::vector<std::string>{file.name, file.name + std::string(".lock"),
                                                    "victim"}));
            }
    }
}

// Opening a FIFO for reading normally blocks until a writer opens it, which would hang the game at
// its start. The unblocker frees a load that does wait, so a failure is reported and the test does
// not hang.
TEST_F(GameFilesOnDisk, AFifoIsRefusedWithoutWaitingForAWriter) {
    for (const GameFile& file : game_files()) {
        SCOPED_TRACE(file.name);
        clear_dir();
        fs::remove(file.name);
        ASSERT_EQ(::mkfifo(file.name, 0644), 0);
        FifoUnblocker unblocker(file.name);
        StderrCapture capture;
        file.load();
        const std::string told = capture.take();
        EXPECT_FALSE(unblocker.stop()) << "the load waited for a writer";
        // Just the table's message promises to leave the file alone; the calibration's ends after
        // the reason.
        EXPECT_EQ(told, std::string("kelvox: cannot read ") + file.name +
                            (file.name == std::string("kelvox.t40")
                                 ? ": not a regular file; it is left as it is\n"
                                 : ": not a regular file\n"));
        EXPECT_EQ(calibration.y_high, 0) << "no calibration from a FIFO";
        EXPECT_EQ(keyboard_mode, 1);
    }
}

struct Unreadable {
    const char* what;
    std::function<void()> make; // puts something unreadable at kelvox.t40
    // The load's message, the save's message and top_forty_save_failure() must all quote this same
    // text.
    const char* reason;
};

// A save merges the new entry into the table on disk. If that table exists but cannot be read,
// writing the one in memory would wipe out the scores, so both the load and the save must refuse.
TEST_F(GameFilesOnDisk, ATableThatExistsButCannotBeReadIsNeverSavedOver) {
    const Unreadable cases[] = {
        {"a link loop",
         [] {
             // Two links that point at each other: resolving either one fails with ELOOP.
             fs::create_symlink("loop", "kelvox.t40");
             fs::create_symlink("kelvox.t40", "loop");
         },
         "Too many levels of symbolic links"},
        {"a directory", [] { fs::create_directory("kelvox.t40"); }, "Is a directory"},
        {"a FIFO", [] { ::mkfifo("kelvox.t40", 0644); }, "not a regular file"},
        {"no permission to read",
         [] {
             write_bytes("kelvox.t40", OLD_TABLE);
             // Replaces the whole mode, since no perm_options are given: the owner may write but
             // not read.
             fs::permissions("kelvox.t40", fs::perms::owner_write);
         },
         "Permission denied"},
    };
    // Root may read a file whatever its mode, so the permission case has a meaning only for an
    // ordinary user.
    as_unprivileged_user([&cases] {
        for (const Unreadable& unreadable : cases) {
            SCOPED_TRACE(unreadable.what);
            clear_dir();
            unreadable.make();
            const auto before = names_in(".");
            FifoUnblocker unblocker("kelvox.t40");
            StderrCapture capture;
            load_top_forty();
            std::string told = capture.take();
            EXPECT_FALSE(unblocker.stop()) << "the load waited for a writer";
            EXPECT_EQ(told, std::string("kelvox: cannot read kelvox.t40: ") + unreadable.reason +
                                "; it is left as it is\n");
            // After a failed load the game goes on with the default table, not with part of the
            // old one.
            for (int i = 0; i < TOP_ENTRIES; ++i) {
                EXPECT_STREQ(top_names[i], "Vacant") << "entry " << i;
                EXPECT_EQ(top_scores[i], 1000u) << "entry " << i;
            }

            // The first capture ended with its take(), so the save's messages need one of their
            // own.
            StderrCapture save_capture;
            // 99999 beats the default score of 1000, so the entry does get into the table in
            // memory; it is the write that must be refused.
            int entry = insert_top_forty_entry(99999, 1, "Champion");
            EXPECT_FALSE(save_top_forty(entry));
            told = save_capture.take();
            EXPECT_EQ(told, std::string("kelvox: cannot save kelvox.t40: it could not be read (") +
                                unreadable.reason + ")\n");
            EXPECT_EQ(top_forty_save_failure(),
                      std::string("it could not be read (") + unreadable.reason + ")");
            EXPECT_EQ(without_locks(names_in(".")), before);
            std::error_code ignored;
            // The owner's read permission must be back before the bytes can be compared below. For
            // the link loop this fails, which does not matter.
            fs::permissions("kelvox.t40", fs::perms::owner_all, ignored);
            if (std::string(unreadable.reason) == "Permission denied") {
                EXPECT_EQ(read_bytes("kelvox.t40"), OLD_TABLE);
            }
        }
    });
}

// Writes beyond this many bytes fail as on a full disk: the kernel's limit on a file's size.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Crossing the limit raises SIGXFSZ, which by default kills the process. With the signal
        // ignored, write() fails with EFBIG, "File too large", and the save can report it.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowers the soft limit alone. The hard limit stays, so the destructor may raise the soft
        // one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Put back after the limit, so the default action is not in force while the low limit
        // still is.
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST_F(GameFilesOnDisk, AFailedSaveIsToldAndKeepsTheOldFile) {
    struct Failure {
        const char* what;
        std::function<void(const GameFile&)> save; // the new save, failing
        const char* reason;
    };
    const Failure cases[] = {
        {"a read-only file",
         [](const GameFile& file) {
             // Replacing a file by a rename needs write permission on its directory and not on the
             // file, so this checks that a save heeds the file's own mode.
             fs::permissions(file.name, fs::perms::owner_read | fs::perms::group_read |
                                            fs::perms::others_read);
             file.save_new();
         },
         "Permission denied"},
        {"a write that finds no room",
         [](const GameFile& file) {
             // Two bytes are fewer than either file needs, 4 for the calibration and 30 for one
             // table entry, so both saves break off. The limit ends with this scope, before the
             // test reads the file back.
             const FileSizeLimit full(2);
             file.save_new();
         },
         "File too large"},
    };
    for (const GameFile& file : game_files()) {
        for (const Failure& failure : cases) {
            SCOPED_TRACE(std::string(file.name) + ": " + failure.what);
            clear_dir();
            write_bytes(file.name, file.old_bytes);
            file.load();
            StderrCapture capture;
            failure.save(file);
            const std::string told = capture.take();
            EXPECT_EQ(read_bytes(file.name), file.old_bytes);
            EXPECT_EQ(told, std::string("kelvox: cannot save ") + file.name + ": " +
                                failure.reason + "\n");
            // The failed save must also have removed its temporary file; the lock file may stay.
            EXPECT_EQ(names_in("."),
                      (std::vector<std::string>{file.name, file.name + std::string(".lock")}));
        }
    }
}

TEST_F(GameFilesOnDisk, ASaveOverADirectoryIsTold) {
    for (const GameFile& file : game_files()) {
        SCOPED_TRACE(file.name);
        clear_dir();
        fs::create_directory(file.name);
        StderrCapture capture;
        // No load comes first, so the save itself has to find out that a directory is in the way.
        file.save_new();
        const std::string told = capture.take();
        EXPECT_TRUE(fs::is_directory(file.name));
        // The table is merged into what the file holds, which cannot be read.
        const std::string why = file.name == std::string("kelvox.t40")
                                    ? "it could not be read (Is a directory)"
                                    : "Is a directory";
        EXPECT_EQ(told, std::string("kelvox: cannot save ") + file.name + ": " + why + "\n");
        // Deletes a directory only if it is empty, and throws otherwise, so this also shows that
        // the save put nothing inside.
        fs::remove(file.name);
    }
}

// Another copy of the game holding the lock: a save waits for it, a bounded time (one file
// shows the bound: both share the code, and the wait is seconds long).
TEST_F(GameFilesOnDisk, ASaveWaitsForTheLockABoundedTime) {
    for (const GameFile& file : game_files()) {
        for (const bool let_go : {true, false}) {
            if (!let_go && file.name != std::string("kelvox.t40"))
                continue;
            SCOPED_TRACE(std::string(file.name) + (let_go ? ": lock let go" : ": lock kept"));
            clear_dir();
            write_bytes(file.name, file.old_bytes);
            file.load();
            const std::string lock_path = file.name + std::string(".lock");
            // flock() ties a lock to the open file and not to the process, so the save's own open
            // of the same path has to wait here just as it would for another copy of the game.
            const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0644);
            ASSERT_EQ(::flock(lock, LOCK_EX), 0);
            std::string before_let_go;
            std::thread holder([&] {
                if (let_go) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    // Read while the lock is still held; closing the descriptor lets it go. The
                    // 300 ms give the save time to reach the lock and, if it failed to wait, to
                    // write too early.
                    before_let_go = read_bytes(file.name);
                    ::close(lock);
                }
            });
            StderrCapture capture;
            file.save_new();
            const std::string told = capture.take();
            // The thread writes before_let_go and closes the lock, so it must have ended before
            // either result is checked.
            holder.join();
            if (let_go) {
                EXPECT_EQ(read_bytes(file.name), file.new_bytes);
                EXPECT_EQ(told, "");
                EXPECT_EQ(before_let_go, file.old_bytes) << "saved while another held the lock";
            } else {
                ::close(lock);
                EXPECT_EQ(read_bytes(file.name), file.old_bytes);
                EXPECT_EQ(told, std::string("kelvox: cannot save ") + file.name +
                                    ": another copy of the game kept it locked\n");
            }
        }
    }
}

} // namespace
