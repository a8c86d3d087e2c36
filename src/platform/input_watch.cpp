// The count of looks at input, and the watcher of input events.
#include "platform/input_watch.h"

#include "platform/backend.h"

namespace pc {

std::uint64_t input_look_count = 0;
InputWatcher* input_watcher = nullptr;

namespace {
bool at_look = false;
} // namespace

void watch_input(InputWatcher* new_watcher) {
    input_watcher = new_watcher;
}

void note_input(const InputEvent& event) {
    if (input_watcher != nullptr) {
        input_watcher->input_received(event);
    }
}

void feed_input_at_look() {
    if (input_watcher != nullptr) {
        input_watcher->look_made();
    }
    Backend& host = backend();
    if (now_ns() < host.quiet_until_ns()) {
        return;
    }
    // The backend may end the program from inside the look.
    struct InLook {
        InLook() { at_look = true; }
        ~InLook() { at_look = false; }
    } in_look;
    host.poll_input();
}

bool input_at_look() {
    return at_look;
}

std::uint64_t input_looks() {
    return input_look_count;
}

void reset_input_looks() {
    input_look_count = 0;
}

} // namespace pc
