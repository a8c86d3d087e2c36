// Ends of the program that come from outside its window: a closed terminal (SIGHUP), and the
// process exit that Xlib makes when the display connection is lost (the X server went away, or
// another client killed ours). Each ends the program as closing its window does, so that what
// it saves then (a Top Forty name being typed) is saved.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/sdl/sdl_backend.h"

namespace sdl {

class OutsideEnds {
  public:
    // Catches SIGHUP and holds the process's exit until the program has ended, from now until
    // the destructor.
    explicit OutsideEnds(SdlBackend& backend);
    ~OutsideEnds();
    OutsideEnds(const OutsideEnds&) = delete;
    OutsideEnds& operator=(const OutsideEnds&) = delete;

    // For the window's thread, between its looks at the events: passes on a SIGHUP.
    void look();
    // For the program's thread, once the program has returned.
    void program_ended();
    // Asks the program to end and waits a while for it; from the process's exit.
    void end_program();

  private:
    SdlBackend& backend_;
    std::mutex mutex_;
    std::condition_variable ended_signal_;
    bool ended_ = false;
};

} // namespace sdl
