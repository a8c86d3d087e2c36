// A joystick plugged in and out of the window's host, through to the emulated PC.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gameport.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/host_input.h"

namespace {

// The emulated stick once the host's joystick events have reached the emulated PC.
pc::JoystickState pad_stick(sdl::Gamepad& pad, sdl::HostInputQueue& input) {
    // Axis, button and hat values that a test has set on a virtual joystick turn into events in
    // this update.
    SDL_JoystickUpdate();
    SDL_Event event;
    // Every waiting event goes to the pad before the queue is drained, so the state returned
    // covers all a test changed since the last call.
    while (SDL_PollEvent(&event) != 0) {
        pad.handle(event);
    }
    input.drain_into_pc();
    return pc::joystick();
}

// Each test gets SDL's joystick support, a reset gameport and a started pad of its own. The queue
// is declared before the pad because members are built in that order and the pad's constructor
// takes the queue.
class GamepadTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test's body, though TearDown still runs.
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0)
            << SDL_GetError();
        // The gameport's state is global, so a stick left by an earlier test would otherwise still
        // show.
        pc::reset_gameport();
        pad.start("", false);
    }
    void TearDown() override { SDL_Quit(); }
    pc::JoystickState stick() { return pad_stick(pad, input); }

    sdl::HostInputQueue input;
    sdl::Gamepad pad{input};
};

TEST_F(GamepadTest, PluggedInMovesJoystickAAndPulledOutCentresIt) {
    EXPECT_FALSE(stick().connected);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(stick().connected);
    // SDL finds only opened joysticks by instance ID, so this also shows that the pad opened the
    // new one while the stick() above handled its events.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    // The axis range is lopsided, yet both ends must come out as full deflection: plain division
    // by 32768 would give 0.99997 for 32767 and fail the check.
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768);
    // SDL counts buttons from 0, so its button 1 is the emulated button2.
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    const pc::JoystickState pushed = stick();
    EXPECT_FLOAT_EQ(pushed.x, 1.0f);
    EXPECT_FLOAT_EQ(pushed.y, -1.0f);
    EXPECT_FALSE(pushed.button1);
    EXPECT_TRUE(pushed.button2);
    // It is pulled out with the axes pushed and the button held, so the rest state below cannot
    // come from a release.
    SDL_JoystickDetachVirtual(index);
    const pc::JoystickState gone = stick();
    EXPECT_FALSE(gone.connected);
    EXPECT_EQ(gone.x, 0.0f);
    EXPECT_FALSE(gone.button2);
}

TEST_F(GamepadTest, AJoysticksHatSteersInTheEightDirections) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Called only for its effect: the pad opens the joystick, without which the lookup below would
    // return null.
    stick();
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    const struct {
        Uint8 hat;
        // y grows downwards, so up is -1, and a diagonal is full deflection on both axes, not
        // 0.707.
        float x, y;
    } cases[] = {{SDL_HAT_UP, 0, -1},
                 {SDL_HAT_RIGHTDOWN, 1, 1},
                 {SDL_HAT_LEFT, -1, 0},
                 {SDL_HAT_LEFTUP, -1, -1},
                 {SDL_HAT_CENTERED, 0, 0}};
    // The hat is not centred between cases, so each must also clear the last: going from
    // right-down (1, 1) to left (-1, 0) has to bring y back to 0.
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualHat(joystick, 0, c.hat);
        const pc::JoystickState state = stick();
        EXPECT_FLOAT_EQ(state.x, c.x) << int(c.hat);
        EXPECT_FLOAT_EQ(state.y, c.y) << int(c.hat);
    }
    SDL_JoystickDetachVirtual(index);
}

// A pad SDL knows no mapping for, plugged in before the start: the mapping file read at the
// start makes it a controller, whose D-pad (on its buttons 11 to 14) steers.
TEST(GamepadMappings, AFilesMappingMakesAPluggedInPadsDPadSteer) {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
    pc::reset_gameport();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    // Enough buttons for the D-pad's highest, 14. The description has no axes or hats, so a
    // direction can come from the buttons alone.
    desc.nbuttons = 16;
    desc.vendor_id = 0x1209;
    desc.product_id = 0x0001;
    desc.name = "Mapped pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Room for the 32 hex digits of the GUID and the closing zero.
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::string file =
        (std::filesystem::temp_directory_path() / "kelvox-gamepad-test.txt").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the pad reads it.
    std::ofstream(file) << "# a comment line\n"
                        << guid
                        << ",Mapped pad,a:b0,b:b1,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
                           "platform:Linux,\n";
    sdl::HostInputQueue input;
    {
        sdl::Gamepad pad{input};
        pad.start(file, true);
        const auto stick = [&] { return pad_stick(pad, input); };
        EXPECT_TRUE(SDL_IsGameController(index));
        // No event has been handled yet, so it was start() that opened this pad.
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(joystick, nullptr);
        // By the mapping line, button 12 is down and 13 is left, hence x -1 and y 1.
        SDL_JoystickSetVirtualButton(joystick, 12, SDL_PRESSED);
        SDL_JoystickSetVirtualButton(joystick, 13, SDL_PRESSED);
        const pc::JoystickState down_left = stick();
        EXPECT_TRUE(down_left.connected);
        EXPECT_FLOAT_EQ(down_left.x, -1.0f);
        EXPECT_FLOAT_EQ(down_left.y, 1.0f);
        SDL_JoystickSetVirtualButton(joystick, 12, SDL_RELEASED);
        SDL_JoystickSetVirtualButton(joystick, 13, SDL_RELEASED);
        // Button 0 is mapped to a, which arrives as button1 and must not move the stick.
        SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED);
        const pc::JoystickState centred = stick();
        EXPECT_FLOAT_EQ(centred.x, 0.0f);
        EXPECT_FLOAT_EQ(centred.y, 0.0f);
        EXPECT_TRUE(centred.button1);
    }
    std::remove(file.c_str());
    SDL_Quit();
}

} // namespace
