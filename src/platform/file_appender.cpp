#include "platform/file_appender.h"

namespace pc {

FileAppender::~FileAppender() {
    if (file_ == nullptr) {
        return;
    }
    if (writer_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        writer_.join();
    }
    std::fclose(file_);
}

bool FileAppender::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        return false;
    }
#ifndef __EMSCRIPTEN__
    writer_ = std::thread([this] { write_loop(); });
#endif
    return true;
}

void FileAppender::append(const std::string& text) {
#ifdef __EMSCRIPTEN__
    // The page has no threads, and its files are in memory: writing never waits for a disk.
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
#else
    {
        const std::lock_guard lock(mutex_);
        pending_ += text;
    }
    wake_.notify_one();
#endif
}

void FileAppender::write_loop() {
    std::string writing;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) {
            return; // stopping, everything written
        }
        writing.swap(pending_);
        lock.unlock();
        std::fwrite(writing.data(), 1, writing.size(), file_);
        std::fflush(file_);
        writing.clear();
        lock.lock();
    }
}

} // namespace pc
