// Text appended to a file or a FIFO by a thread of its own, each piece written as soon as that
// thread has it: the caller never waits for the destination, and a crash after the write leaves
// it. Every write's result is checked; the first failure is told once (standard error and the
// window's notice) and ends the appending, while the caller goes on. The page has no threads:
// there each piece is written at once, to a file in memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace pc {

// The most text that may wait for a slow destination, in bytes.
constexpr std::size_t APPENDER_QUEUE_BYTES = std::size_t(1) << 20;
// A destination that takes nothing for this long is given up.
constexpr std::chrono::milliseconds APPENDER_STALL_LIMIT{1000};
// At the close, what still waits gets at most this long.
constexpr std::chrono::milliseconds APPENDER_CLOSE_LIMIT{300};

class FileAppender {
  public:
    FileAppender() = default;
    FileAppender(const FileAppender&) = delete;
    FileAppender& operator=(const FileAppender&) = delete;
    // Writes what is still waiting (within APPENDER_CLOSE_LIMIT), syncs a file, then closes.
    ~FileAppender();

    // Creates (or empties) the regular file path, or opens the FIFO path that a reader holds
    // open, and starts the writing thread. Refused, with why() telling it: a directory, a device
    // or a socket; a FIFO without a reader; a file with other names (hard links); anything that
    // is or resolves to one of kept_files (by name, case aside, or by being the same file).
    bool open(const std::string& path, std::span<const std::string> kept_files = {});
    // Why open refused, as "cannot record into PATH: ...".
    const std::string& why() const { return why_; }
    // Queues text for the destination; never blocks on it. Past APPENDER_QUEUE_BYTES waiting the
    // appending ends, told.
    void append(const std::string& text);

  private:
    void write_loop();
    // Writes all of text unless the destination fails or stalls; false then, told.
    bool write_all(const std::string& text);
    void fail(const std::string& why);
    bool give_up_waiting(std::chrono::steady_clock::time_point since);

    int fd_ = -1;
    bool regular_ = false;
    std::string path_;
    std::string why_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
    bool failed_ = false; // told; nothing more is written
    std::chrono::steady_clock::time_point close_deadline_{};
    std::thread writer_;
};

} // namespace pc
