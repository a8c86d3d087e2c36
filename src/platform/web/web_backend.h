// The browser behind the emulated PC: waits on the page's clock while the page runs, the picture
// on the page's canvas, the speaker on its audio output and joystick A from its gamepad.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/input_source.h"
#include "platform/real_time.h"
#include "platform/web/speaker_stream.h"

namespace web {

class WebBackend : public pc::Backend {
  public:
    WebBackend();

    bool has_adapter(pc::Adapter adapter) override;
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override;
    void speaker_event(const pc::SpeakerEvent& event) override;

    // A replay's input, delivered at every look instead of the page's gamepad; nullptr for none.
    void take_input_from(pc::InputSource* source) { replay_ = source; }

    // The page's animation frame: the screen as RGBA bytes, row by row, when it looks different
    // from the picture taken last; null when it does not.
    const pc::Frame* take_picture();

  private:
    // The page's clock, read afresh.
    std::int64_t read_page_clock();
    void look_around(std::int64_t now);
    bool may_run_ahead(pc::Nanoseconds until) const;
    std::int64_t meet_page();
    std::int64_t wake_time(std::int64_t now, std::int64_t target) const;

    pc::RealTime real_time_;
    std::int64_t seen_page_; // the page's clock when read last

    std::uint64_t seen_generation_ = 0;
    std::uint64_t taken_generation_ = 0;
    std::int64_t next_cursor_look_ = 0;
    pc::Frame captured_;
    pc::Frame picture_; // RGBA; width 0 before the first

    pc::InputSource* replay_ = nullptr;
    std::int64_t next_gamepad_look_ = 0;
    bool gamepad_connected_ = false;
    std::int64_t next_speaker_pump_ = 0;
    SpeakerStream speaker_;
};

} // namespace web
