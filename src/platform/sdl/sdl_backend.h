// The real machine behind the emulated PC: waits on the host's clock, host input, the window's
// picture and the speaker's sound.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/real_time.h"

namespace pc {
class InputRecorder;
class InputSource;
} // namespace pc

namespace sdl {

class AudioOutput;
class CaptureRoom;
class FrameMailbox;

// Host monotonic time in nanoseconds.
std::int64_t host_now_ns();

class SdlBackend : public pc::Backend {
  public:
    // Input comes from input at each look; pictures go to frames, absent when no window could be
    // opened; audio is absent without a sound device.
    SdlBackend(pc::InputSource& input, AudioOutput* audio, FrameMailbox* frames);

    bool has_adapter(pc::Adapter adapter) override;
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override;
    void speaker_event(const pc::SpeakerEvent& event) override;
    // The process's own environment and executable's folder (host_environment.cpp).
    std::optional<std::string> environment(const std::string& name) override;
    std::string program_folder() override;

    // Window's thread: the window was closed; the program ends at its next look at input.
    void request_close();
    // Window's thread: the player left the window (away) or came back. While away the program
    // stands still at its next wait or look at input: no emulated time passes, no input arrives,
    // and it goes on from where it stood (pc::RealTime::hold and resume).
    void set_away(bool away);
    // Any thread: host input arrived; a wait run ahead on a quiet text screen ends for it.
    void input_arrived();
    // Screenshots (F12 with request_shot) go into this recording, written by room; nullptr for
    // none.
    void record_shots_into(pc::InputRecorder* recorder, CaptureRoom* room) {
        recorder_ = recorder;
        room_ = room;
    }
    // Window's thread: at the program's next look, the screen is captured for the room to write
    // as the next free kelvox-NNN.png, and the shot noted in the recording.
    void request_shot() { shot_requested_ = true; }

  private:
    bool quiet_text_screen() const;
    void post_frame_if_due(std::int64_t now_host);
    void end_if_closed();
    // Blocks while away; true when it did.
    bool stand_while_away();
    void take_shot_if_requested();

    pc::InputSource& input_;
    AudioOutput* audio_;
    FrameMailbox* frames_;

    pc::RealTime real_time_{host_now_ns};

    std::uint64_t posted_generation_ = 0;
    bool frame_waiting_ = false;
    std::int64_t frame_due_host_ = 0;
    std::int64_t next_frame_host_ = 0;
    std::int64_t next_cursor_look_host_ = 0;
    pc::IndexedFrame scratch_;
    pc::IndexedFrame shown_; // the picture posted last while the cursor showed; width 0 if none

    std::mutex wake_mutex_;
    std::condition_variable wake_;
    std::atomic<bool> close_requested_{false};
    std::atomic<bool> away_{false};
    std::atomic<std::uint64_t> inputs_arrived_{0};
    bool exit_thrown_ = false;

    pc::InputRecorder* recorder_ = nullptr;
    CaptureRoom* room_ = nullptr;
    std::atomic<bool> shot_requested_{false};
};

} // namespace sdl
