// The window's screenshots: F12's and those of a recording, named from one counter
// (kelvox-001.png, -002, ... in the current directory) and written in order on one thread of
// their own, so that neither the window's thread nor the program's writes a file.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "platform/display.h"

namespace sdl {

class CaptureRoom {
  public:
    CaptureRoom();
    // Writes every picture queued, then ends its thread.
    ~CaptureRoom();
    CaptureRoom(const CaptureRoom&) = delete;
    CaptureRoom& operator=(const CaptureRoom&) = delete;

    // Window's thread: the picture as the window shows it, made 1280x960 on the writer's thread,
    // under the name returned; an empty frame (nothing shown yet) is no shot (and no name).
    std::string window_shot(const pc::IndexedFrame& shown);
    // Program's thread: the emulated screen as captured, under the name returned. Either shot
    // takes its name when asked for; none is left (and nothing written) once the names up to
    // 999 are all taken.
    std::string screen_shot(pc::Frame screen);

  private:
    struct Shot {
        std::string name;
        std::variant<pc::IndexedFrame, pc::Frame> picture;
    };
    // The name queued, empty for none.
    std::string queue(std::variant<pc::IndexedFrame, pc::Frame> picture);
    void write_queued();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Shot> shots_;
    bool closing_ = false;
    int next_number_ = 1;
    std::thread writer_;
};

} // namespace sdl
