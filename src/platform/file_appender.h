// Text appended to a file by a thread of its own, each piece flushed to the file as soon as
// that thread has it: the caller never waits for the disk, and a crash after the write leaves it.
// The page has no threads: there each piece is written at once, to a file in memory.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace pc {

class FileAppender {
  public:
    FileAppender() = default;
    FileAppender(const FileAppender&) = delete;
    FileAppender& operator=(const FileAppender&) = delete;
    // Writes what is still waiting, then closes the file.
    ~FileAppender();

    // Creates (or empties) the file and starts the writing thread; false when it cannot.
    bool open(const std::string& path);
    // Queues text for the file; never blocks on the disk.
    void append(const std::string& text);

  private:
    void write_loop();

    std::FILE* file_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace pc
