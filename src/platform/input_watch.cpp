// The count of looks at input, and the watcher of input events.
#include "platform/input_watch.h"

#include "platform/backend.h"

namespace pc {
namespace {
InputWatcher* watcher = nullptr;
std::uint64_t looks = 0;
} // namespace

void watch_input(InputWatcher* new_watcher) {
    watcher = new_watcher;
}

void note_input(const InputEvent& event) {
    if (watcher != nullptr) {
        watcher->input_received(event);
    }
}

void look_at_input() {
    ++looks;
    backend().poll_input();
}

std::uint64_t input_looks() {
    return looks;
}

void reset_input_looks() {
    looks = 0;
}

} // namespace pc
