// The real machine behind the emulated PC: waits on the host's clock, host input, the window's
// picture and the speaker's sound.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/backend.h"
#include "platform/display.h"

namespace sdl {

class AudioOutput;
class FrameMailbox;
class HostInputQueue;

// Host monotonic time in nanoseconds.
std::int64_t host_now_ns();

class SdlBackend : public pc::Backend {
  public:
    // Pictures go to frames, absent when no window could be opened; audio is absent without a
    // sound device.
    SdlBackend(HostInputQueue& input, AudioOutput* audio, FrameMailbox* frames);

    bool has_adapter(pc::Adapter adapter) override;
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override;
    void speaker_event(const pc::SpeakerEvent& event) override;
    // The process's own environment and executable's folder (host_environment.cpp).
    std::optional<std::string> environment(const std::string& name) override;
    std::string program_folder() override;

    // Window's thread: the window was closed; the program ends at its next wait or poll.
    void request_close();

  private:
    std::int64_t host_time_of(pc::Nanoseconds emulated) const;
    void post_frame_if_due(std::int64_t now_host);
    void end_if_closed();

    HostInputQueue& input_;
    AudioOutput* audio_;
    FrameMailbox* frames_;

    // Emulated time anchor_emulated_ happened at host time anchor_host_.
    std::int64_t anchor_host_;
    pc::Nanoseconds anchor_emulated_;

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
    bool exit_thrown_ = false;
};

} // namespace sdl
