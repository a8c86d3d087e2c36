// The window's key events and a joystick plugged in and out, through to the emulated PC.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/host_input.h"
#include "platform/sdl/keyboard_events.h"

namespace {

SDL_KeyboardEvent key(SDL_Scancode scancode, bool down) {
    SDL_KeyboardEvent event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.keysym.scancode = scancode;
    return event;
}

class KeyboardEventsTest : public testing::Test {
  protected:
    void SetUp() override {
        pc::reset_keyboard();
        SDL_SetModState(KMOD_NONE);
    }
    void press(SDL_Scancode scancode) { keys.key_down(key(scancode, true)); }
    void release(SDL_Scancode scancode) { keys.key_up(key(scancode, false)); }
    std::uint8_t shift_state() {
        input.drain_into_pc();
        return pc::keyboard_shift_state();
    }
    // Next keystroke as scan << 8 | ascii, -1 when none waits.
    int next_key() {
        input.drain_into_pc();
        return pc::keyboard_buffered() > 0 ? bioskey(0) : -1;
    }

    sdl::HostInputQueue input;
    sdl::KeyboardEvents keys{input};
};

TEST_F(KeyboardEventsTest, EachShiftIsTrackedFromItsOwnKey) {
    // NumLock is on from the start (see below); the held keys add their bits to it.
    constexpr std::uint8_t NUM = pc::SHIFT_NUM_LOCK;
    press(SDL_SCANCODE_RSHIFT);
    EXPECT_EQ(shift_state(), NUM | pc::SHIFT_RIGHT);
    press(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(shift_state(), NUM | pc::SHIFT_RIGHT | pc::SHIFT_LEFT);
    release(SDL_SCANCODE_RSHIFT);
    EXPECT_EQ(shift_state(), NUM | pc::SHIFT_LEFT);
    press(SDL_SCANCODE_RCTRL);
    press(SDL_SCANCODE_LALT);
    EXPECT_EQ(shift_state(), NUM | pc::SHIFT_LEFT | pc::SHIFT_CTRL | pc::SHIFT_ALT);
    keys.focus_lost();
    EXPECT_EQ(shift_state(), NUM);
    EXPECT_EQ(next_key(), -1); // modifiers type nothing
}

TEST_F(KeyboardEventsTest, NumLockStartsOnWhateverTheHostSaysAndItsKeyTogglesIt) {
    // The host's lock is off (as on many desktops) and plays no part.
    press(SDL_SCANCODE_KP_8);
    keys.text("8"); // what the host types for it is not a second keystroke
    EXPECT_EQ(shift_state(), pc::SHIFT_NUM_LOCK);
    EXPECT_EQ(next_key(), 0x48 << 8 | '8');
    EXPECT_EQ(next_key(), -1);

    press(SDL_SCANCODE_NUMLOCKCLEAR);
    press(SDL_SCANCODE_NUMLOCKCLEAR); // the host's repeat while it is held
    release(SDL_SCANCODE_NUMLOCKCLEAR);
    SDL_SetModState(KMOD_NUM); // the host's lock went on with it
    EXPECT_EQ(shift_state(), 0);
    press(SDL_SCANCODE_KP_8);
    EXPECT_EQ(next_key(), 0x48 << 8);

    press(SDL_SCANCODE_NUMLOCKCLEAR);
    release(SDL_SCANCODE_NUMLOCKCLEAR);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(shift_state(), pc::SHIFT_NUM_LOCK);
    press(SDL_SCANCODE_KP_2);
    EXPECT_EQ(next_key(), 0x50 << 8 | '2');
}

TEST_F(KeyboardEventsTest, AKeypadDigitStaysADigitWithEitherShiftHeld) {
    struct Case {
        const char* shift;
        SDL_Scancode key;
        std::uint8_t bit;
    };
    const Case cases[] = {{"Right Shift", SDL_SCANCODE_RSHIFT, pc::SHIFT_RIGHT},
                          {"Left Shift", SDL_SCANCODE_LSHIFT, pc::SHIFT_LEFT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        press(c.key);
        press(SDL_SCANCODE_KP_8);
        EXPECT_EQ(next_key(), 0x48 << 8 | '8');
        // The button still reads as held, so the forcefield or the pause works alongside.
        EXPECT_EQ(shift_state(), pc::SHIFT_NUM_LOCK | c.bit);
        release(c.key);
    }
}

TEST_F(KeyboardEventsTest, TypedTextBecomesKeystrokesInOrder) {
    press(SDL_SCANCODE_A);
    keys.text("a");
    press(SDL_SCANCODE_2);
    keys.text("\xC3\xA9"); // e acute, UTF-8
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(next_key(), 0x1E << 8 | 'a');
    EXPECT_EQ(next_key(), 0x03 << 8 | 0x82);
    EXPECT_EQ(next_key(), 0x1C << 8 | '\r');
    EXPECT_EQ(next_key(), -1);
}

class GamepadTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0)
            << SDL_GetError();
        pc::reset_gameport();
        pad.start();
    }
    void TearDown() override { SDL_Quit(); }
    pc::JoystickState stick() {
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            pad.handle(event);
        }
        input.drain_into_pc();
        return pc::joystick();
    }

    sdl::HostInputQueue input;
    sdl::Gamepad pad{input};
};

TEST_F(GamepadTest, PluggedInMovesJoystickAAndPulledOutCentresIt) {
    EXPECT_FALSE(stick().connected);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(stick().connected);
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768);
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    const pc::JoystickState pushed = stick();
    EXPECT_FLOAT_EQ(pushed.x, 1.0f);
    EXPECT_FLOAT_EQ(pushed.y, -1.0f);
    EXPECT_FALSE(pushed.button1);
    EXPECT_TRUE(pushed.button2);
    SDL_JoystickDetachVirtual(index);
    const pc::JoystickState gone = stick();
    EXPECT_FALSE(gone.connected);
    EXPECT_EQ(gone.x, 0.0f);
    EXPECT_FALSE(gone.button2);
}

} // namespace
