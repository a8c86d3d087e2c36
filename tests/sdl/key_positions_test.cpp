// Where the window's host keys sit on the US PC keyboard.
#include "platform/sdl/keyboard_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyPositions, HostKeysSitWhereTheUsPcKeyboardHasThem) {
    struct Position {
        SDL_Scancode host;
        int scan;
        bool grey;
    };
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
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->scan, p.scan);
        EXPECT_EQ(key->extended, p.grey);
    }
    EXPECT_FALSE(sdl::pc_key_at(SDL_SCANCODE_APPLICATION).has_value());
}

} // namespace
