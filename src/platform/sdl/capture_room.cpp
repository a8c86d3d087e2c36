/*
 * Takes pictures from two callers into one locked queue and turns them into PNG files on a
 * background thread. A request only settles the name and queues the picture. The writer colours an
 * indexed frame and passes it through monitor_picture first, while a finished frame is written as
 * it is.
 */
#include "platform/sdl/capture_room.h"

#include "platform/png_writer.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/screenshot_files.h"

namespace sdl {

// The thread uses the mutex, the queue and the flag at once, so writer_ has to stay the last
// member declared.
CaptureRoom::CaptureRoom() : writer_([this] { write_queued(); }) {}

CaptureRoom::~CaptureRoom() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, or the writer could test the flag, miss the notification and sleep
        // on while join() waits.
        closing_ = true;
    }
    queued_.notify_one();
    writer_.join();
}

// Names are handed out in the order asked for and never twice, written or not yet.
std::string CaptureRoom::queue(std::variant<pc::IndexedFrame, pc::Frame> picture) {
    std::string name;
    {
        const std::lock_guard lock(mutex_);
        name = next_screenshot_file(next_number_);
        if (name.empty()) {
            return name;
        }
        shots_.push_back({.name = name, .picture = std::move(picture)});
    }
    queued_.notify_one();
    return name;
}

std::string CaptureRoom::window_shot(const pc::IndexedFrame& shown) {
    return shown.indices.empty() ? std::string() : queue(shown);
}

std::string CaptureRoom::screen_shot(pc::Frame screen) {
    return queue(std::move(screen));
}

void CaptureRoom::write_queued() {
    std::unique_lock lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return closing_ || !shots_.empty(); });
        // Tests the queue and not closing_, so pictures still waiting at shutdown are written
        // before the thread ends.
        if (shots_.empty()) {
            return;
        }
        Shot shot = std::move(shots_.front());
        shots_.pop_front();
        // Colouring and writing run unlocked, so queue() never waits for the disk.
        lock.unlock();
        if (const auto* shown = std::get_if<pc::IndexedFrame>(&shot.picture)) {
            pc::Frame coloured;
            pc::colour_frame(*shown, coloured);
            pc::write_png(shot.name, monitor_picture(coloured));
        } else {
            pc::write_png(shot.name, std::get<pc::Frame>(shot.picture));
        }
        lock.lock();
    }
}

} // namespace sdl
