// The latest screen picture, handed from the program's thread to the window's, which sleeps
// between its looks at the host's events, here or in the host's event wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/display.h"

namespace sdl {

class FrameMailbox {
  public:
    // Called, besides the wait here, when a picture comes while none waits to be taken, and when
    // the program ends: wakes a window asleep in the host's event wait. Set before any post.
    void wake_with(std::function<void()> wake) { wake_ = std::move(wake); }
    // Swaps the picture in (the caller gets back an old buffer to reuse) and wakes the window.
    // A picture that replaces one not yet taken needs no wake: the first one's is on its way.
    void post(pc::IndexedFrame& frame) {
        bool first = false;
        {
            const std::lock_guard lock(mutex_);
            std::swap(frame_, frame);
            first = !fresh_;
            fresh_ = true;
        }
        woken_.notify_one();
        if (first && wake_) {
            wake_();
        }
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
        if (wake_) {
            wake_();
        }
    }
    // False once the program has ended.
    bool open() {
        const std::lock_guard lock(mutex_);
        return !closed_;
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
    std::function<void()> wake_;
    pc::IndexedFrame frame_;
    bool fresh_ = false;
    bool closed_ = false;
};

} // namespace sdl
