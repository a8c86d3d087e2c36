// The browser behind the emulated PC: waits on the page's clock while the page runs, the picture
// on the page's canvas, the speaker on its audio output and joystick A from its gamepad.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/input_source.h"
#include "platform/real_time.h"
#include "platform/software_scaler.h"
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

    // The page's animation frame: the screen drawn as the window draws it into a canvas of
    // canvas_w x canvas_h RGBA pixels (canvas()), and the canvas rows that changed since the last
    // call; every row for a new size or when whole (the page's canvas was cleared).
    const std::vector<pc::RowSpan>& take_picture(int canvas_w, int canvas_h, bool whole);
    const std::vector<std::uint32_t>& canvas() const { return canvas_; }
    // The screen's own size at the last picture taken.
    int frame_width() const { return captured_.width; }
    int frame_height() const { return captured_.height; }

  private:
    // The page's clock, read afresh.
    std::int64_t read_page_clock();
    void look_around(std::int64_t now);
    bool may_run_ahead(pc::Nanoseconds until) const;
    std::int64_t meet_page();
    bool stand_still_while_away();
    bool sleep_page(std::int64_t now, std::int64_t duration_ns);
    std::int64_t wake_time(std::int64_t now, std::int64_t target, std::int64_t pump_in_ns) const;

    pc::RealTime real_time_;
    std::int64_t seen_page_; // the page's clock when read last

    std::uint64_t seen_generation_ = 0;
    std::int64_t next_cursor_look_ = 0;
    std::int64_t picture_since_ = -1; // page time of a change not yet asked for; -1 for none
    pc::IndexedFrame captured_;       // its palette in the canvas's RGBA words
    pc::SoftwareScaler scaler_;
    std::vector<std::uint32_t> canvas_;

    pc::InputSource* replay_ = nullptr;
    std::int64_t next_gamepad_look_ = 0;
    bool gamepad_connected_ = false;
    std::int64_t next_speaker_pump_ = 0;
    SpeakerStream speaker_;
};

} // namespace web
