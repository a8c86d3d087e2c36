// A host's keyboard as the emulated PC's: host keys by their place on the US PC keyboard going
// down and up, the host's typed text and its lost focus, made into BIOS keystrokes and the
// shift-state byte. Every backend with a keyboard runs this one state machine; the backend
// supplies its key-position table (host key -> PcKey), its events and a KeyboardSink.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/key_translation.h"
#include "platform/keyboard.h"

namespace pc {

// Where a host keyboard's output goes, in the order it is made: straight into the PC
// (PcKeyboardSink) when the events come on the program's thread, or a queue to it otherwise.
class KeyboardSink {
  public:
    virtual void push_keystroke(Keystroke key) = 0;
    virtual void push_shift_state(std::uint8_t bits) = 0;

  protected:
    ~KeyboardSink() = default;
};

// The emulated PC's own buffer and shift state; a full buffer drops the key, as on the PC.
class PcKeyboardSink final : public KeyboardSink {
  public:
    void push_keystroke(Keystroke key) override { keyboard_push(key); }
    void push_shift_state(std::uint8_t bits) override { keyboard_set_shift_state(bits); }
};

// Caps Lock and Scroll Lock as a host that can tell them holds them now.
struct HostLocks {
    bool caps_lock = false;
    bool scroll_lock = false;
};
// Asked at each shift state sent; a host that cannot tell its locks gives none (an empty
// function) and the emulated locks toggle by their keys instead.
using HostLockReader = std::function<HostLocks()>;

// NumLock is always the emulated one, on at start (NumLock in key_translation.h). A shift state
// is sent after every event, and only when it differs from the one sent last.
class HostKeyboard {
  public:
    HostKeyboard(KeyboardSink& sink, HostLockReader host_locks)
        : sink_(sink), host_locks_(std::move(host_locks)) {}

    // A key-down or the host's repeat of it: its keystroke, if it makes one, then the keystroke of
    // typed (the code point the key types, for hosts that tell it with the key; 0 for none).
    void key_down(PcKey key, bool repeat, char32_t typed = 0);
    void key_up(PcKey key);
    // Text the host typed after a key-down, as UTF-8 (a malformed byte stands for itself).
    void text(std::string_view utf8);
    // Keys released while the host looked elsewhere are not held any more; the locks stay.
    void focus_lost();
    // Sends the shift state as it stands unless it was sent already (events do so themselves;
    // a host sends it at start, or when its locks may have changed without a key of the PC).
    void send_shift_state();
    // Either Alt is held.
    bool alt_held() const { return held_.left_alt || held_.right_alt; }

  private:
    void track(PcKey key, bool down);
    void push(std::optional<Keystroke> stroke);

    KeyboardSink& sink_;
    HostLockReader host_locks_;
    KeyboardTranslator translator_;
    NumLock num_lock_;
    HeldKeys held_;
    std::optional<std::uint8_t> sent_shift_state_;
};

} // namespace pc
