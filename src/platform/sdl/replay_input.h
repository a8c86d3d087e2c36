// A recording played back in the window: its input events reach the emulated PC at their looks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gameport.h"
#include "platform/sdl/host_input.h"
#include "platform/sim/script.h"

namespace sdl {

// Status of a replay that has left its recording (the run is not the recorded one).
constexpr int REPLAY_LEFT_STATUS = 2;

class ReplayInput final : public InputSource {
  public:
    // Takes a recording's lines; throws sim::ScriptError at the first line that a recording does
    // not hold (anything but at, keycode, shift-state, stick, button, shot and close).
    explicit ReplayInput(std::vector<sim::ScriptLine> lines);

    // Delivers every event whose moment has come; `shot` lines are the simulator's to take. A
    // `close` ends the program as the window's close does; a run that has passed an `at` ends
    // with REPLAY_LEFT_STATUS and one line on standard error.
    void drain_into_pc() override;

  private:
    void deliver_due_lines();

    std::vector<sim::ScriptLine> lines_;
    std::size_t next_ = 0;
    pc::JoystickState stick_{};
};

} // namespace sdl
