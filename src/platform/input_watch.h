// The emulated PC's input as it receives it: the looks at input that the program's reads and
// waits make, and a watcher (a recorder) that sees every input event at its look.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"

namespace pc {

// One input the emulated PC received; the time and look are now_ns() and input_looks().
struct InputEvent {
    enum class Kind { KEYSTROKE, SHIFT_STATE, JOYSTICK, CLOSE } kind;
    Keystroke key{};             // KEYSTROKE, whether the buffer kept it or not
    std::uint8_t shift_bits = 0; // SHIFT_STATE: the whole byte, only when it changes
    JoystickState stick{};       // JOYSTICK: the whole state, only when it changes
};

class InputWatcher {
  public:
    virtual ~InputWatcher() = default;
    virtual void input_received(const InputEvent& event) = 0;
    // A look has begun (counted, its input not yet fed).
    virtual void look_made() {}
};

// The watcher, or nullptr for none; it sees events on the program's thread.
void watch_input(InputWatcher* watcher);
// Services and backends: an input event happened now.
void note_input(const InputEvent& event);

// The count of looks and the watcher, for look_at_input below alone.
extern std::uint64_t input_look_count;
extern InputWatcher* input_watcher;
// The rest of a look once it is counted: the watcher told, the backend's input fed.
void feed_input_at_look();

// Every read of the keyboard or the game port and the end of every wait is a look: the look is
// counted, then the backend feeds the input that has arrived. Host input enters only at looks,
// so the count and the time of a look pin an input to one moment of the program's run. Inline:
// a polling round makes several, most of them with nothing to feed (Backend::quiet_until_ns).
inline void look_at_input() {
    ++input_look_count;
    if (input_watcher != nullptr || now_ns() >= backend().quiet_until_ns()) {
        feed_input_at_look();
    }
}
// True while a look feeds its input: an event noted at another time (a simulator's script between
// looks) reaches the program only at the next look.
bool input_at_look();
// Looks since power-on; the first look is 1.
std::uint64_t input_looks();
// Back to power-on: no look yet.
void reset_input_looks();

} // namespace pc
