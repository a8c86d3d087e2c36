// A joystick plugged in and out of the window's host, through to the emulated PC.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/gameport.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/host_input.h"

namespace {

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
