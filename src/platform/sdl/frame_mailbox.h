// The latest screen picture, handed from the program's thread to the presenting one.
#pragma once

#include <mutex>

#include "platform/display.h"

namespace sdl {

class FrameMailbox {
  public:
    // Swaps the picture in; the caller gets back an old buffer to reuse.
    void post(pc::Frame& frame) {
        const std::lock_guard lock(mutex_);
        std::swap(frame_, frame);
        fresh_ = true;
    }
    // Swaps the newest picture out, when one came since the last take.
    bool take(pc::Frame& frame) {
        const std::lock_guard lock(mutex_);
        if (!fresh_) {
            return false;
        }
        std::swap(frame_, frame);
        fresh_ = false;
        return true;
    }

  private:
    std::mutex mutex_;
    pc::Frame frame_;
    bool fresh_ = false;
};

} // namespace sdl
