// Where the window's host keys sit on the US PC keyboard, and its key events on their way.
#include "platform/sdl/keyboard_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"
#include "platform/sdl/host_input.h"

namespace {

TEST(KeyPositions, HostKeysSitWhereTheUsPcKeyboardHasThem) {
    struct Position {
        SDL_Scancode host;
        int scan;
        bool grey;
    };
    // Keypad 8 and the Up arrow share scan code 0x48, and only the grey flag tells them apart;
    // keypad Enter is likewise 0x1C with the flag set.
    const std::vector<Position> positions{
        {SDL_SCANCODE_A, 0x1E, false},       {SDL_SCANCODE_Z, 0x2C, false},
        {SDL_SCANCODE_1, 0x02, false},       {SDL_SCANCODE_0, 0x0B, false},
        {SDL_SCANCODE_KP_8, 0x48, false},    {SDL_SCANCODE_UP, 0x48, true},
        {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_RSHIFT, 0x36, false},
        {SDL_SCANCODE_F10, 0x44, false},     {SDL_SCANCODE_F12, 0x58, false},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(SDL_GetScancodeName(p.host));
        const auto key = sdl::pc_key_at(p.host);
        // Fatal, because the lines below read through the optional.
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->scan, p.scan);
        EXPECT_EQ(key->extended, p.grey);
    }
    EXPECT_FALSE(sdl::pc_key_at(SDL_SCANCODE_APPLICATION).has_value());
}

// Fields not set here stay zero, so the event counts as a first press and not as a repeat.
SDL_KeyboardEvent key_event(SDL_Scancode scancode, bool down) {
    SDL_KeyboardEvent event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.keysym.scancode = scancode;
    return event;
}

// The host's Caps and Scroll Lock reach the PC with the next key, even one the PC lacks.
TEST(KeyboardEvents, TheHostsLocksComeWithEachKey) {
    pc::reset_keyboard();
    sdl::HostInputQueue input;
    pc::HostKeyboard keys(input, sdl::host_locks);
    // This replaces the host's whole modifier state. Its NumLock is off, yet the PC's stays on
    // below, so only Caps Lock is taken over.
    SDL_SetModState(KMOD_CAPS);
    sdl::key_down(keys, key_event(SDL_SCANCODE_KP_8, true));
    input.drain_into_pc();
    EXPECT_EQ(pc::keyboard_shift_state(), pc::SHIFT_NUM_LOCK | pc::SHIFT_CAPS_LOCK);
    // Reading takes the keystroke out of the buffer, which the empty count at the end relies on.
    EXPECT_EQ(bioskey(pc::BIOSKEY_READ), 0x48 << 8 | '8');
    SDL_SetModState(KMOD_SCROLL);
    // The PC has no such key, but its release still brings the locks: Scroll Lock on, Caps Lock
    // off.
    sdl::key_up(keys, key_event(SDL_SCANCODE_APPLICATION, false));
    input.drain_into_pc();
    EXPECT_EQ(pc::keyboard_shift_state(), pc::SHIFT_NUM_LOCK | pc::SHIFT_SCROLL_LOCK);
    SDL_SetModState(KMOD_NONE);
    sdl::key_down(keys, key_event(SDL_SCANCODE_APPLICATION, true));
    input.drain_into_pc();
    EXPECT_EQ(pc::keyboard_shift_state(), pc::SHIFT_NUM_LOCK);
    // Neither the press nor the release of the missing key typed anything.
    EXPECT_EQ(pc::keyboard_buffered(), 0);
}

} // namespace
