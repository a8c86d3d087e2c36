// Host input on its way from the window's thread to the program's: keystrokes, the shift state
// and the joystick, in the order they happened.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/gameport.h"
#include "platform/host_keyboard.h"
#include "platform/input_source.h"
#include "platform/keyboard.h"

namespace sdl {

class HostInputQueue final : public pc::InputSource, public pc::KeyboardSink {
  public:
    // Called after each input is queued, on the thread that queued it; set before any comes.
    void wake_with(std::function<void()> wake) { wake_ = std::move(wake); }
    // Window's thread: queues an input for the program's next look.
    void push_keystroke(pc::Keystroke key) override;
    void push_shift_state(std::uint8_t bits) override;
    void push_joystick(const pc::JoystickState& state);
    // Program thread: hands everything that arrived to the emulated PC.
    void drain_into_pc() override;

  private:
    struct Input {
        enum class Kind { KEYSTROKE, SHIFT_STATE, JOYSTICK } kind;
        pc::Keystroke key{};
        std::uint8_t shift_bits = 0;
        pc::JoystickState stick{};
    };
    void push(const Input& input);

    std::function<void()> wake_;
    std::mutex mutex_;
    std::vector<Input> pending_;
    std::vector<Input> draining_;
};

} // namespace sdl
