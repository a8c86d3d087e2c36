// Keypad steering, the batches of keys between two moves, and the two buttons' timing and beep.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/board.h"
#include "base/globals.h"
#include "input/steering.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "support/game_fixture.h"

namespace {

using gametest::GameTest;
using gametest::heard;
using gametest::tones_hz;

// Keys are placed in the keyboard buffer and Shift states set directly, after which the steering
// functions are called once and judged by direction, time passed, speaker events and the keys left
// over.
class SteeringTest : public GameTest {
  protected:
    // ASSERT_TRUE leaves only this helper when a push fails; the calling test records the failure
    // and carries on.
    void type(const std::vector<pc::Keystroke>& keys) {
        for (const pc::Keystroke key : keys)
            ASSERT_TRUE(pc::keyboard_push(key));
    }
    // A keystroke is a character followed by a second code, which is 0 here. The Up arrow further
    // down is the reverse, with character 0 and code 72.
    static pc::Keystroke digit(char c) { return {std::uint8_t(c), 0}; }
};

// Directions follow the keypad layout, with x growing to the right and y downwards: 7 is up and
// left (-1, -1), 3 is down and right (+1, +1).
TEST_F(SteeringTest, EachDigitSetsItsDirection) {
    struct Case {
        char key;
        int dir_x;
        int dir_y;
    };
    // Starting from (0, +1) each time; '5' keeps it.
    const Case cases[] = {{'1', -1, +1}, {'2', 0, +1},  {'3', +1, +1}, {'4', -1, 0}, {'5', 0, +1},
                          {'6', +1, 0},  {'7', -1, -1}, {'8', 0, -1},  {'9', +1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        game.dir_x = 0;
        game.dir_y = 1;
        type({digit(c.key)});
        steer_by_keyboard();
        EXPECT_EQ(game.dir_x, c.dir_x);
        EXPECT_EQ(game.dir_y, c.dir_y);
        EXPECT_EQ(pc::keyboard_buffered(), 0);
    }
}

// One call empties the buffer, and only the last key taken decides. In 4 then 5 the 4 has no
// effect, because the 5 that follows steers nowhere and the old direction (+1, +1) stays.
TEST_F(SteeringTest, LastKeyOfABatchWins) {
    struct Case {
        const char* name;
        std::vector<pc::Keystroke> keys;
        int dir_x;
        int dir_y;
    };
    const std::vector<Case> cases = {
        {"4 then 8 goes up", {digit('4'), digit('8')}, 0, -1},
        {"4 then 5 changes nothing", {digit('4'), digit('5')}, +1, +1},
        {"9 then a letter changes nothing", {digit('9'), digit('x')}, +1, +1},
        {"Up arrow (0, 72) does not steer", {{0, 72}}, +1, +1},
        {"no key", {}, +1, +1},
        {"7 then 1 then 2", {digit('7'), digit('1'), digit('2')}, 0, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.dir_x = 1;
        game.dir_y = 1;
        type(c.keys);
        const pc::Nanoseconds start = pc::now_ns();
        steer_by_keyboard();
        EXPECT_EQ(game.dir_x, c.dir_x);
        EXPECT_EQ(game.dir_y, c.dir_y);
        EXPECT_EQ(pc::keyboard_buffered(), 0) << "every waiting key is taken";
        EXPECT_LT(elapsed_ms_since(start), 1.0) << "steering makes no wait";
        EXPECT_TRUE(backend_.speaker.empty());
    }
}

TEST_F(SteeringTest, SteerWormUsesTheKeyboardInKeyboardMode) {
    // Mode 1 makes steer_worm read keys; mode 0, used further down, stands for the joystick.
    keyboard_mode = 1;
    type({digit('6')});
    steer_worm();
    EXPECT_EQ(game.dir_x, 1);
    EXPECT_EQ(game.dir_y, 0);
}

// A button test takes 6 ms when the button is up and 66 ms when it is down, the extra 60 being the
// length of the beep. That time passes with the sound off too, so the sound setting doesn't change
// the game's pace. Each Shift key answers for one button only, and holding both doesn't disturb
// either.
TEST_F(SteeringTest, ButtonTimingAndBeep) {
    struct Case {
        const char* name;
        std::uint8_t shift_state;
        int button;
        int sound;
        int pressed;
        double ms;
    };
    const Case cases[] = {
        {"button 1 up", 0, BUTTON_1, 1, 0, 6},
        {"button 1 by Right Shift", pc::SHIFT_RIGHT, BUTTON_1, 1, 1, 66},
        {"button 1 silent", pc::SHIFT_RIGHT, BUTTON_1, 0, 1, 66},
        {"button 2 by Left Shift", pc::SHIFT_LEFT, BUTTON_2, 1, 1, 66},
        {"Left Shift is not button 1", pc::SHIFT_LEFT, BUTTON_1, 1, 0, 6},
        {"Right Shift is not button 2", pc::SHIFT_RIGHT, BUTTON_2, 1, 0, 6},
        {"both Shifts, button 1", pc::SHIFT_RIGHT | pc::SHIFT_LEFT, BUTTON_1, 1, 1, 66},
        {"both Shifts, button 2", pc::SHIFT_RIGHT | pc::SHIFT_LEFT, BUTTON_2, 1, 1, 66},
        {"Ctrl, Alt and locks are no button",
         pc::SHIFT_CTRL | pc::SHIFT_ALT | pc::SHIFT_NUM_LOCK | pc::SHIFT_CAPS_LOCK, BUTTON_1, 1, 0,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::keyboard_set_shift_state(c.shift_state);
        sound_on = std::int16_t(c.sound);
        // Events from the previous row are dropped so that the tones counted below come from this
        // call alone.
        backend_.speaker.clear();
        const pc::Nanoseconds start = pc::now_ns();
        EXPECT_EQ(button_pressed(c.button), c.pressed);
        const double ms = elapsed_ms_since(start);
        EXPECT_GE(ms, c.ms);
        EXPECT_LT(ms, c.ms + 0.5);
        const std::vector<int> expected_tones =
            c.pressed && c.sound ? heard({2500}) : std::vector<int>{};
        EXPECT_EQ(tones_hz(backend_.speaker), expected_tones);
        if (c.pressed && c.sound) {
            // A beep is exactly two speaker events, on and then off. The size is asserted first
            // because the next lines index both entries.
            ASSERT_EQ(backend_.speaker.size(), 2u);
            EXPECT_FALSE(backend_.speaker[1].on);
            // Event times are in nanoseconds, so dividing by 1e6 gives milliseconds.
            const double beep_ms =
                double(backend_.speaker[1].at_ns - backend_.speaker[0].at_ns) / 1e6;
            EXPECT_NEAR(beep_ms, 60.0, 0.1);
        }
    }
}

// With the joystick selected, the Shift keys no longer act as buttons: the last row holds both and
// still reads 0. The timing is the same as in keyboard mode, 6 ms up and 66 ms down.
TEST_F(SteeringTest, JoystickModeUsesTheJoystickButtons) {
    struct Case {
        const char* name;
        bool button1, button2;
        std::uint8_t shift_state;
        int button;
        int pressed;
    };
    const Case cases[] = {
        {"first button", true, false, 0, BUTTON_1, 1},
        {"second button", false, true, 0, BUTTON_2, 1},
        {"second is not first", false, true, 0, BUTTON_1, 0},
        {"Shift keys do not count", false, false, pc::SHIFT_RIGHT | pc::SHIFT_LEFT, BUTTON_1, 0},
    };
    keyboard_mode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::JoystickState stick;
        stick.connected = true;
        stick.button1 = c.button1;
        stick.button2 = c.button2;
        pc::set_joystick(stick);
        pc::keyboard_set_shift_state(c.shift_state);
        const pc::Nanoseconds start = pc::now_ns();
        EXPECT_EQ(button_pressed(c.button), c.pressed);
        const double ms = elapsed_ms_since(start);
        EXPECT_GE(ms, c.pressed ? 66.0 : 6.0);
        EXPECT_LT(ms, c.pressed ? 66.5 : 6.5);
    }
}

// Testing a button must leave typed keys in the buffer, otherwise a steering key pressed at the
// same moment would be lost before the next move reads it.
TEST_F(SteeringTest, ButtonTestTakesNoKey) {
    pc::keyboard_set_shift_state(pc::SHIFT_RIGHT);
    type({digit('8')});
    EXPECT_EQ(button_pressed(BUTTON_1), 1);
    EXPECT_EQ(pc::keyboard_buffered(), 1);
}

} // namespace
