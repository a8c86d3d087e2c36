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
    // The same, the header written at the program's first look with the words and the files the
    // program then starts with (in the folder it has made current), so that the recording is
    // self-contained.
    bool open_self_contained(const std::string& path, const std::vector<std::string>& header,
                             const std::vector<std::string>& words,
                             std::span<const std::string> kept_files = {});
    const std::string& why() const { return out_.why(); }

    // From now on events noted between looks (a simulator's script runs between them) are written
    // with the next look, where the program first sees them, as a replay in the window gives them.
    void pin_to_looks() { pin_to_looks_ = true; }

    void input_received(const InputEvent& event) override;
    void look_made() override;
    // A screenshot written now as file, for a replay to take it at the same moment.
    void shot(const std::string& file);

  private:
    std::string joystick_lines(const JoystickState& stick);
    void write_event(const std::string& lines);
    void write_or_hold(const std::string& lines);

    FileAppender out_;
    Nanoseconds written_ns_ = 0;
    std::uint64_t written_look_ = 0;
    JoystickState stick_{};
    bool pin_to_looks_ = false;
    std::vector<std::string> header_; // held until the first look
    std::vector<std::string> start_words_;
    bool header_held_ = false;
    void write_header();
    std::string held_; // lines noted since the last look
};

} // namespace pc
