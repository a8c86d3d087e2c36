/*
 * Appends text through a thread of its own: append adds to pending_, write_loop swaps the waiting
 * text out, and write_all pushes it into a non-blocking descriptor. mutex_ guards what both
 * threads share and is let go while bytes are written, so append does not wait for the
 * destination. The first failure sets failed_, drops what waits and is reported; later appends do
 * nothing. The destructor joins the writer before it syncs and closes.
 */
#include "platform/file_appender.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/failure_report.h"

namespace pc {

namespace {

namespace fs = std::filesystem;

constexpr int POLL_SLICE_MS = 50;
constexpr mode_t NEW_FILE_MODE = 0644;

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The name the path ends in, and the name it resolves to through links (the same when none).
std::string kept_name_of(const std::string& path, std::span<const std::string> kept_files) {
    std::vector<std::string> names{fs::path(path).filename().string()};
    std::error_code error;
    // weakly_canonical also accepts a path that does not exist yet; if it fails, only the name as
    // written is compared.
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (!error)
        names.push_back(resolved.filename().string());
    for (const std::string& kept : kept_files) {
        const std::string kept_name = fs::path(kept).filename().string();
        for (const std::string& name : names) {
            if (same_name(name, kept_name))
                return kept_name;
        }
    }
    return {};
}

// Compares device and inode, so a kept file is recognised through a link or another name; kept
// files that do not exist are passed over.
bool is_kept_file(const struct stat& opened, std::span<const std::string> kept_files) {
    for (const std::string& kept : kept_files) {
        struct stat other {};
        if (::stat(kept.c_str(), &other) == 0 && other.st_dev == opened.st_dev &&
            other.st_ino == opened.st_ino)
            return true;
    }
    return false;
}

} // namespace

FileAppender::~FileAppender() {
    if (fd_ < 0) {
        return;
    }
    if (writer_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            // Set together with stopping_ under the lock, since give_up_waiting reads both while
            // the writer may be stalled.
            close_deadline_ = std::chrono::steady_clock::now() + APPENDER_CLOSE_LIMIT;
        }
        wake_.notify_one();
        writer_.join();
    }
    // The writer has been joined, so failed_ can be read without the lock and no write can follow
    // the sync. A FIFO is not synced.
    if (regular_ && !failed_ && ::fsync(fd_) != 0) {
        fail(std::strerror(errno));
    }
    ::close(fd_);
}

bool FileAppender::open(const std::string& path, std::span<const std::string> kept_files) {
    path_ = path;
    const std::string refused = "cannot record into " + path + ": ";
    if (const std::string kept = kept_name_of(path, kept_files); !kept.empty()) {
        why_ = refused + "it is the game's own " + kept;
        return false;
    }
    // Not yet emptied: what the name turns out to be decides first. A FIFO must not hold us.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, NEW_FILE_MODE);
    if (fd < 0) {
        why_ = refused + (errno == ENXIO ? "a FIFO that nothing reads" : std::strerror(errno));
        return false;
    }
    // Asks about the descriptor, not the path, so the checks and the emptying concern the very
    // file that was opened.
    struct stat opened {};
    std::string fault;
    if (::fstat(fd, &opened) != 0) {
        fault = std::strerror(errno);
    } else if (S_ISREG(opened.st_mode)) {
        if (is_kept_file(opened, kept_files))
            fault = "it is one of the game's own files";
        else if (opened.st_nlink > 1)
            fault = "the file has other names (hard links)";
        else if (::ftruncate(fd, 0) != 0)
            fault = std::strerror(errno);
    } else if (!S_ISFIFO(opened.st_mode)) {
        fault = "it is no regular file or FIFO";
    }
    if (!fault.empty()) {
        ::close(fd);
        why_ = refused + fault;
        return false;
    }
    regular_ = S_ISREG(opened.st_mode);
    // A reader that goes away makes a write fail with EPIPE instead of ending the game.
    std::signal(SIGPIPE, SIG_IGN);
    // Set only once nothing can refuse any more; a negative fd_ tells the destructor that there is
    // nothing to close.
    fd_ = fd;
#ifndef __EMSCRIPTEN__
    writer_ = std::thread([this] { write_loop(); });
#endif
    return true;
}

void FileAppender::append(const std::string& text) {
#ifdef __EMSCRIPTEN__
    // The page has no threads, and its files are in memory: writing never waits for a disk.
    if (!failed_) {
        write_all(text);
    }
#else
    {
        const std::lock_guard lock(mutex_);
        if (failed_) {
            return;
        }
        // A piece that would pass the limit is not cut: it and everything waiting are dropped, and
        // the recording ends.
        if (pending_.size() + text.size() > APPENDER_QUEUE_BYTES) {
            pending_.clear();
            failed_ = true;
            report_failure_in_window("cannot write the recording " + path_ +
                                     ": its destination takes nothing; the recording stops");
            return;
        }
        pending_ += text;
    }
    wake_.notify_one();
#endif
}

void FileAppender::fail(const std::string& why) {
    {
        // append and the writer can both end the recording; testing and setting the flag under one
        // lock lets only the first report.
        const std::lock_guard lock(mutex_);
        if (failed_) {
            return;
        }
        failed_ = true;
        pending_.clear();
    }
    report_failure_in_window("cannot write the recording " + path_ + ": " + why +
                             "; the recording stops");
}

bool FileAppender::give_up_waiting(std::chrono::steady_clock::time_point since) {
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex_);
    // since is the last time bytes were taken, so a slow destination that keeps taking some does
    // not count as stalled; while closing, the deadline can end the wait sooner.
    return now - since >= APPENDER_STALL_LIMIT || (stopping_ && now >= close_deadline_);
}

bool FileAppender::write_all(const std::string& text) {
    std::size_t written = 0;
    auto progress = std::chrono::steady_clock::now();
    while (written < text.size()) {
        const ssize_t put = ::write(fd_, text.data() + written, text.size() - written);
        if (put > 0) {
            written += std::size_t(put);
            progress = std::chrono::steady_clock::now();
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno != EAGAIN) {
            fail(std::strerror(errno));
            return false;
        }
        // Reached when the descriptor is full for now or took zero bytes.
        if (give_up_waiting(progress)) {
            fail("its destination takes nothing");
            return false;
        }
        // Waiting in short slices lets the loop look at the stall limit and the close deadline
        // again about every 50 ms.
        pollfd ready{fd_, POLLOUT, 0};
        ::poll(&ready, 1, POLL_SLICE_MS);
    }
    return true;
}

void FileAppender::write_loop() {
    std::string writing;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || failed_ || !pending_.empty(); });
        if (failed_ || pending_.empty()) {
            return; // stopping with everything written, or given up
        }
        // Takes the whole queue at once and leaves an empty string, so append can fill it while
        // the lock is off.
        writing.swap(pending_);
        lock.unlock();
        const bool whole = write_all(writing);
        writing.clear();
        lock.lock();
        if (!whole) {
            return;
        }
    }
}

} // namespace pc
