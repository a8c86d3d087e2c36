// The count of looks at input, and the watcher of input events.
#include "platform/input_watch.h"

#include "platform/backend.h"

namespace pc {
namespace {
InputWatcher* watcher = nullptr;
std::uint64_t looks = 0;
bool at_look = false;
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
    if (watcher != nullptr) {
        watcher->look_made();
    }
    // The backend may end the program from inside the look.
    struct InLook {
        InLook() { at_look = true; }
        ~InLook() { at_look = false; }
    } in_look;
    backend().poll_input();
}

bool input_at_look() {
    return at_look;
}

std::uint64_t input_looks() {
    return looks;
}

void reset_input_looks() {
    looks = 0;
}

} // namespace pc
