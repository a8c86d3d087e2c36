// The latest screen picture, handed from the program's thread to the window's, which sleeps here
// between its looks at the host's events.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/display.h"

namespace sdl {

class FrameMailbox {
  public:
    // Swaps the picture in (the caller gets back an old buffer to reuse) and wakes the window.
    void post(pc::IndexedFrame& frame) {
        {
            const std::lock_guard lock(mutex_);
            std::swap(frame_, frame);
            fresh_ = true;
        }
        woken_.notify_one();
    }
    // Swaps the newest picture out, when one came since the last take.
    bool take(pc::IndexedFrame& frame) {
        const std::lock_guard lock(mutex_);
        if (!fresh_) {
            return false;
        }
        std::swap(frame_, frame);
        fresh_ = false;
        return true;
    }
    // The program has ended: wakes the window for good.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        woken_.notify_one();
    }
    // Sleeps until a picture comes, the program ends or the time is up; false once ended.
    bool wait_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        woken_.wait_for(lock, timeout, [this] { return fresh_ || closed_; });
        return !closed_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    pc::IndexedFrame frame_;
    bool fresh_ = false;
    bool closed_ = false;
};

} // namespace sdl
