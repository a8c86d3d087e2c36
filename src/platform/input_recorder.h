// A recording: every input event the emulated PC receives, written as it comes as lines of the
// simulator's script language (`at NS LOOK`, then `keycode`, `shift-state`, `stick`, `button`,
// `shot`, `close`), so that the simulator or a replay delivers each at the same look.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/file_appender.h"
#include "platform/input_watch.h"

namespace pc {

class InputRecorder final : public InputWatcher {
  public:
    // Creates the file with the header (each line becomes a comment) and the input state as it
    // stands; false when the file cannot be written or is refused (FileAppender::open), why()
    // telling it.
    bool open(const std::string& path, const std::vector<std::string>& header,
              std::span<const std::string> kept_files = {});
    const std::string& why() const { return out_.why(); }

    void input_received(const InputEvent& event) override;
    // A screenshot written now as file, for a replay to take it at the same moment.
    void shot(const std::string& file);

  private:
    std::string joystick_lines(const JoystickState& stick);
    void write_event(const std::string& lines);

    FileAppender out_;
    Nanoseconds written_ns_ = 0;
    std::uint64_t written_look_ = 0;
    JoystickState stick_{};
};

} // namespace pc
