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

// Pictures handed to the window at most this often: 60 a second.
constexpr std::int64_t FRAME_INTERVAL_NS = 1'000'000'000 / 60;

} // namespace

std::int64_t host_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SdlBackend::SdlBackend(pc::InputSource& input, AudioOutput* audio, FrameMailbox* frames)
    : input_(input), audio_(audio), frames_(frames) {}

bool SdlBackend::has_adapter(pc::Adapter) {
    return frames_ != nullptr;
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

void SdlBackend::set_away(bool away) {
    away_ = away;
    const std::lock_guard lock(wake_mutex_);
    wake_.notify_all();
}

bool SdlBackend::stand_while_away() {
    if (!away_ || close_requested_) {
        return false;
    }
    real_time_.hold();
    {
        std::unique_lock lock(wake_mutex_);
        wake_.wait(lock, [this] { return !away_ || close_requested_; });
    }
    real_time_.resume(real_time_.host_now());
    return true;
}

// Thrown once; waits after it pass at once, so that the program's own ending runs its course.
void SdlBackend::end_if_closed() {
    if (close_requested_ && !exit_thrown_) {
        exit_thrown_ = true;
        pc::note_input({.kind = pc::InputEvent::Kind::CLOSE});
        throw pc::ProgramExit{pc::EXIT_DONE};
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
    const bool cursor_shows = pc::cursor_shows();
    frame_waiting_ = changed || cursor_shows;
    frame_due_host_ =
        changed ? next_frame_host_ : std::max(next_frame_host_, next_cursor_look_host_);
    if (!frame_waiting_ || now_host < frame_due_host_) {
        return;
    }
    pc::capture_indexed_frame(scratch_);
    posted_generation_ = generation;
    next_cursor_look_host_ = now_host + pc::CURSOR_LOOK_NS;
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
    stand_while_away();
    end_if_closed();
    input_.drain_into_pc();
    take_shot_if_requested();
    post_frame_if_due(real_time_.host_now());
}

// A text screen without the cursor, all of it posted, the speaker off: the Functions Menu and the
// pages that wait for a key.
bool SdlBackend::quiet_text_screen() const {
    return frames_ != nullptr && !pc::cursor_visible() &&
           pc::quiet_text_screen(posted_generation_, pc::speaker_on());
}

// Input and the close wait for the look after the wait. On a quiet text screen the program may run
// pc::RUN_AHEAD_NS ahead of the host's clock; input ends such a wait at once.
void SdlBackend::wait_until(pc::Nanoseconds deadline) {
    stand_while_away();
    std::int64_t now = real_time_.host_now();
    if (audio_ != nullptr) {
        audio_->rest_if_idle(now);
    }
    real_time_.catch_up(now, deadline);
    std::int64_t target = real_time_.host_time_of(deadline);
    const bool quiet = quiet_text_screen();
    if (quiet && real_time_.within_run_ahead(deadline, now)) {
        pc::advance_clock_to(deadline);
        return;
    }
    const std::uint64_t inputs_before = inputs_arrived_;
    while (!exit_thrown_) {
        if (stand_while_away()) {
            now = real_time_.host_now();
            target = real_time_.host_time_of(deadline);
        }
        real_time_.run_along(now, deadline);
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
            real_time_.anchor(now, pc::now_ns());
            break;
        }
        wake_.wait_until(lock,
                         std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wake_at)));
        lock.unlock();
        now = real_time_.host_now();
    }
    pc::advance_clock_to(deadline);
}

void SdlBackend::speaker_event(const pc::SpeakerEvent& event) {
    if (audio_ != nullptr) {
        audio_->speaker_change(real_time_.host_time_of(event.at_ns), event.on,
                               event.on ? pc::pit_frequency_hz(event.pit_divisor) : 0.0);
    }
}

} // namespace sdl
