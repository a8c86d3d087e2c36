// A recording played back by a backend of real time (the window): its input events reach the
// emulated PC at their looks.
#pragma once

#include "platform/gameport.h"
#include "platform/input_source.h"
#include "platform/process.h"
#include "platform/script.h"

namespace pc {

class RecordingReplay final : public InputSource {
  public:
    // Takes a recording; throws ScriptError at the first line that a recording does not
    // hold (anything but at, keycode, shift-state, stick, button, shot and close). A run that
    // leaves the recording ends with left_status.
    RecordingReplay(Script lines, int left_status);
    RecordingReplay(const RecordingReplay&) = delete;
    RecordingReplay& operator=(const RecordingReplay&) = delete;

    // Delivers every event whose moment has come; `shot` lines are the simulator's to take. A
    // `close` ends the program with EXIT_DONE, as the window's close does; a run that has passed an
    // `at` ends with left_status after one line on standard error.
    void drain_into_pc() override;

  private:
    void deliver_due_lines();

    Script lines_;
    int left_status_;
    ScriptCursor next_;
    JoystickState stick_{};
};

} // namespace pc
