// The seam between the emulated PC and the host: one backend is installed per run.
//
// A backend, in the order its main does things (sdl/main.cpp, web/main.cpp; docs/paths.md walks
// a keystroke and a screenshot through them):
// 1. Answers kelvox_command_line(words) before anything opens (process.h), if it has a command
//    line (the window does, the page not).
// 2. Installs a Backend (below, install_backend), runs kelvox_main(words) and returns its
//    status, then installs nullptr. The program's thread is the one that calls kelvox_main.
// What it supplies:
// - Time: wait_until on its host's clock; a backend of real time keeps pc::RealTime
//   (real_time.h) and sleeps its own way. A virtual one jumps with advance_clock_to.
// - Keys: a table from its host's keys to pc::PcKey, and its key, text and focus events handed
//   to a pc::HostKeyboard (host_keyboard.h) with a KeyboardSink into the PC, straight or by a
//   queue that poll_input drains on the program's thread.
// - Picture: a new one when video_generation() moves, or while cursor_shows() (real_time.h),
//   by capture_frame or capture_indexed_frame (display.h).
// - Sound: speaker_event's changes played at their emulated time. Joystick A: set_joystick.
// - Optionally an InputRecorder (watch_input) and a RecordingReplay as its input.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/speaker.h"

namespace pc {

enum class Adapter { EGA, CGA };

class Backend {
  public:
    virtual ~Backend() = default;
    // Whether the machine can show this adapter's graphics mode.
    virtual bool has_adapter(Adapter adapter) = 0;
    // Blocks until emulated time reaches deadline; now_ns() equals deadline on return. The wait
    // is followed by a look at input, so host input waits for it. May throw ProgramExit.
    virtual void wait_until(Nanoseconds deadline) = 0;
    // A look at input (input_watch.h): feeds host input that has arrived into the emulated PC,
    // without waiting. May throw ProgramExit.
    virtual void poll_input() = 0;
    // A speaker change, stamped with emulated time; events arrive in time order.
    virtual void speaker_event(const SpeakerEvent& event) = 0;
    // The host's environment variable name; nothing when it is unset or the host keeps none
    // from the program (the default: the simulator's runs depend on nothing outside them).
    virtual std::optional<std::string> environment(const std::string& name);
    // The absolute folder the program's executable lies in; empty when the host does not say
    // (the default).
    virtual std::string program_folder();

    // Before this emulated time the backend has nothing to do: a look at input does not call
    // poll_input, and a wait that ends before it is only the clock's leap, without wait_until.
    // 0 (the default, and what a backend on real time keeps) has it called every time.
    Nanoseconds quiet_until_ns() const { return quiet_until_ns_; }

  protected:
    Nanoseconds quiet_until_ns_ = 0;
};

// The backend installed, or the silent, inputless default; never nullptr; for backend() alone.
extern Backend* installed_backend;
// The installed backend; there is always one. Inline: every look at input goes through it.
inline Backend& backend() {
    return *installed_backend;
}
// nullptr puts the default back.
void install_backend(Backend* backend);

} // namespace pc
