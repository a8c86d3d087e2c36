#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input_recorder.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/capture_room.h"
#include "platform/sdl/frame_mailbox.h"
#include "platform/sdl/host_input.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"

namespace sdl {
namespace {

// A host this far behind the emulated clock (a suspended laptop, a stopped debugger) starts
// afresh from now instead of rushing through the missed time.
constexpr std::int64_t REANCHOR_BEHIND_NS = 100 * std::int64_t(pc::NS_PER_MS);
// Pictures handed to the window at most this often: 60 a second.
constexpr std::int64_t FRAME_INTERVAL_NS = 1'000'000'000 / 60;
// How often the screen is looked at while the text cursor shows: well within its blink.
constexpr std::int64_t CURSOR_LOOK_NS = 50 * std::int64_t(pc::NS_PER_MS);
// How far a program on a quiet text screen may run ahead of the host's clock (see wait_until).
constexpr std::int64_t RUN_AHEAD_NS = 50 * std::int64_t(pc::NS_PER_MS);

} // namespace

std::int64_t host_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SdlBackend::SdlBackend(pc::InputSource& input, AudioOutput* audio, FrameMailbox* frames)
    : input_(input), audio_(audio), frames_(frames), anchor_host_(host_now_ns()),
      anchor_emulated_(pc::now_ns()) {}

bool SdlBackend::has_adapter(pc::Adapter) {
    return frames_ != nullptr;
}

std::int64_t SdlBackend::host_time_of(pc::Nanoseconds emulated) const {
    return anchor_host_ + (std::int64_t(emulated) - std::int64_t(anchor_emulated_));
}

void SdlBackend::input_arrived() {
    ++inputs_arrived_;
    const std::lock_guard lock(wake_mutex_);
    wake_.notify_all();
}

void SdlBackend::request_close() {
    close_requested_ = true;
    const std::lock_guard lock(wake_mutex_);
    wake_.notify_all();
}

// Thrown once; waits after it pass at once, so that the program's own ending runs its course.
void SdlBackend::end_if_closed() {
    if (close_requested_ && !exit_thrown_) {
        exit_thrown_ = true;
        pc::note_input({.kind = pc::InputEvent::Kind::CLOSE});
        throw pc::ProgramExit{CLOSED_WINDOW_STATUS};
    }
}

// The picture is taken here, at the moment the recording notes; the room writes it.
void SdlBackend::take_shot_if_requested() {
    if (!shot_requested_.exchange(false) || recorder_ == nullptr) {
        return;
    }
    pc::Frame frame;
    pc::capture_frame(frame);
    const std::string name = room_->screen_shot(std::move(frame));
    if (!name.empty()) {
        recorder_->shot(name);
    }
}

// A changed screen is posted at most 60 times a second. The text cursor blinks on the emulated
// clock without a change being marked, so while it shows the screen is looked at again now and
// then, and posted when it looks different.
void SdlBackend::post_frame_if_due(std::int64_t now_host) {
    if (frames_ == nullptr) {
        return;
    }
    const std::uint64_t generation = pc::video_generation();
    const bool changed = generation != posted_generation_;
    const bool cursor_shows = pc::video_mode() == pc::VideoMode::TEXT && pc::cursor_visible();
    frame_waiting_ = changed || cursor_shows;
    frame_due_host_ =
        changed ? next_frame_host_ : std::max(next_frame_host_, next_cursor_look_host_);
    if (!frame_waiting_ || now_host < frame_due_host_) {
        return;
    }
    pc::capture_indexed_frame(scratch_);
    posted_generation_ = generation;
    next_cursor_look_host_ = now_host + CURSOR_LOOK_NS;
    frame_waiting_ = cursor_shows;
    frame_due_host_ = next_cursor_look_host_;
    if (!changed && scratch_ == shown_) {
        return;
    }
    // Only a cursor look compares with the picture posted last; other pictures skip the copy.
    if (cursor_shows) {
        shown_ = scratch_;
    } else {
        shown_.width = 0;
    }
    frames_->post(scratch_);
    next_frame_host_ = now_host + FRAME_INTERVAL_NS;
}

void SdlBackend::poll_input() {
    end_if_closed();
    input_.drain_into_pc();
    take_shot_if_requested();
    post_frame_if_due(host_now_ns());
}

// A text screen without the cursor, all of it posted, the speaker off: the Functions Menu and the
// pages that wait for a key.
bool SdlBackend::quiet_text_screen() const {
    return frames_ != nullptr && pc::video_mode() == pc::VideoMode::TEXT && !pc::cursor_visible() &&
           pc::video_generation() == posted_generation_ && !pc::speaker_on();
}

// Input and the close wait for the look after the wait. On a quiet text screen the program may run
// RUN_AHEAD_NS ahead of the host's clock: the menu, polling every 6 ms, then wakes some twenty
// times a second instead of at every poll. Input ends such a wait at once, the emulated clock
// taken as it stands (the time run ahead is not made up for); the game keeps to the host's clock.
void SdlBackend::wait_until(pc::Nanoseconds deadline) {
    std::int64_t now = host_now_ns();
    if (audio_ != nullptr) {
        audio_->rest_if_idle(now);
    }
    if (now - host_time_of(deadline) > REANCHOR_BEHIND_NS) {
        anchor_host_ = now;
        anchor_emulated_ = deadline;
    }
    const std::int64_t target = host_time_of(deadline);
    const bool quiet = quiet_text_screen();
    if (quiet && target <= now + RUN_AHEAD_NS) {
        pc::advance_clock_to(deadline);
        return;
    }
    const std::uint64_t inputs_before = inputs_arrived_;
    while (!exit_thrown_) {
        // Emulated time runs along with the wait, so that a picture taken meanwhile (a blinking
        // cursor) shows its moment.
        const std::int64_t passed = std::max<std::int64_t>(0, now - anchor_host_);
        pc::advance_clock_to(std::min(deadline, anchor_emulated_ + pc::Nanoseconds(passed)));
        post_frame_if_due(now);
        if (now >= target) {
            break;
        }
        const std::int64_t wake_at = frame_waiting_ ? std::min(target, frame_due_host_) : target;
        std::unique_lock lock(wake_mutex_);
        if (close_requested_) {
            break;
        }
        if (quiet && inputs_arrived_ != inputs_before) {
            anchor_host_ = now;
            anchor_emulated_ = pc::now_ns();
            break;
        }
        wake_.wait_until(lock,
                         std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wake_at)));
        lock.unlock();
        now = host_now_ns();
    }
    pc::advance_clock_to(deadline);
}

void SdlBackend::speaker_event(const pc::SpeakerEvent& event) {
    if (audio_ != nullptr) {
        audio_->speaker_change(host_time_of(event.at_ns), event.on,
                               event.on ? pc::pit_frequency_hz(event.pit_divisor) : 0.0);
    }
}

} // namespace sdl
