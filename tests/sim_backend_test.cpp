// The simulator backend on the emulated PC: virtual time, scripted keys, waits for the screen
// and for ticks, the time limit, the speaker log and the trace.
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/board.h"
#include "base/globals.h"
#include "game/game_hook.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/sim/sim_backend.h"
#include "platform/textscreen.h"
#include "simulator/simulation.h"
#include "simulator/trace.h"

namespace {

constexpr pc::Nanoseconds MS = pc::NS_PER_MS;

// Fixture that runs one script against the emulated PC. A test calls start, then moves virtual
// time with wait_until_ns or delay, or reads the keyboard, and checks what the script has done by
// then. Nothing here waits in real time, so moments can be checked to the nanosecond.
class SimBackendTest : public ::testing::Test {
  protected:
    // May be called again within one test, as the case loops do: power_on comes first and the
    // assignment replaces the previous backend. What speaker_ has collected is not cleared between
    // calls.
    void start(const std::string& script, std::uint64_t max_seconds = 3600) {
        simulator::power_on();
        backend_ =
            std::make_unique<sim::SimBackend>(pc::parse_script(script), max_seconds, &speaker_);
        pc::install_backend(backend_.get());
        // Steps due at time 0 run inside this call, so a script that opens with a key has it
        // waiting before any time passes.
        backend_->start();
    }
    void TearDown() override {
        // A trace stream given to watch_games is a local of the test body and is gone by now, so
        // the watching must end before another game event is sent. The backend is uninstalled
        // while backend_ still owns it.
        simulator::stop_watching_games();
        pc::install_backend(nullptr);
    }
    // Every waiting keystroke as (character code, scan code).
    std::vector<std::pair<int, int>> take_keys() {
        // kbhit tells whether a key waits and bioskey(0) removes it, so the buffer is empty
        // afterwards. The key word holds the character in its low byte and the scan code above it:
        // 0x1E61 becomes ('a', 0x1E).
        std::vector<std::pair<int, int>> keys;
        while (kbhit()) {
            int key = bioskey(0);
            keys.emplace_back(key & 0xFF, key >> 8);
        }
        return keys;
    }
    // The status of the ProgramExit that a wait until t throws, or -1.
    int exit_status_waiting_until(pc::Nanoseconds t) {
        // Script end, timeout and time limit all reach the caller as a ProgramExit thrown out of
        // the wait. The -1 keeps "no exit" apart from the status 0 of a close.
        try {
            pc::wait_until_ns(t);
        } catch (const pc::ProgramExit& exit) {
            return exit.status;
        }
        return -1;
    }

    // Declared before backend_, which is given its address: members are destroyed in reverse
    // order, so the stream outlives the backend.
    std::ostringstream speaker_;
    std::unique_ptr<sim::SimBackend> backend_;
};

using Keys = std::vector<std::pair<int, int>>;

// The first letter is in at time 0, and the others follow at 50 and 100 ms. The pause also follows
// the last letter, so Enter comes at 150 ms. Looking one nanosecond before each moment proves that
// no key is early.
TEST_F(SimBackendTest, TypedKeysComeFiftyMillisecondsApart) {
    start("type aB!\nkey Enter\n");
    EXPECT_EQ(pc::keyboard_buffered(), 1);
    pc::wait_until_ns(50 * MS - 1);
    EXPECT_EQ(pc::keyboard_buffered(), 1);
    pc::wait_until_ns(50 * MS);
    EXPECT_EQ(pc::keyboard_buffered(), 2);
    pc::wait_until_ns(100 * MS - 1);
    EXPECT_EQ(pc::keyboard_buffered(), 2);
    pc::wait_until_ns(100 * MS);
    EXPECT_EQ(pc::keyboard_buffered(), 3);
    pc::wait_until_ns(150 * MS);
    EXPECT_EQ(pc::now_ns(), 150 * MS);
    EXPECT_EQ(take_keys(), (Keys{{'a', 0x1E}, {'B', 0x30}, {'!', 0x02}, {0x0D, 0x1C}}));
}

// Until its next moment the backend has nothing to do, so the PC's waits and looks skip it; an
// until-text, an `at` met in time and a closed run have no such moment.
TEST_F(SimBackendTest, QuietUntilTheScriptNeedsALook) {
    struct Case {
        const char* script;
        std::uint64_t max_seconds;
        pc::Nanoseconds quiet_until_ns;
    };
    // The earliest of the script's next moment, a step's timeout and the time limit counts. With
    // "wait 9000" and a limit of 7 seconds that is 7000 ms, and a script with no steps left has
    // just the limit. The value 0 stands for no quiet time, since a screen text, for one, may
    // appear at any look.
    const Case cases[] = {
        {"wait 100\nkey x\n", 3600, 100 * MS},
        {"key x\n", 7, 7000 * MS},
        {"wait 9000\nkey x\n", 7, 7000 * MS},
        {"until-tick 3 200\n", 3600, 200 * MS},
        {"until-text \"Never\" 1000\n", 3600, 0},
        {"at 0 3\nkey x\n", 3600, 0},
        {"close\n", 3600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script, c.max_seconds);
        EXPECT_EQ(backend_->quiet_until_ns(), c.quiet_until_ns);
    }
}

// "at 0 3" is met by the third look from time 0 on. Each delay(0) is a look that takes no time, so
// two of them leave the buffer empty. Once the step is met, the following "wait 10" gives the
// backend a quiet time again.
TEST_F(SimBackendTest, AtMetInTimeSeesEveryLook) {
    start("at 0 3\nkey x\nwait 10\nkey y\n");
    delay(0);
    delay(0);
    EXPECT_EQ(pc::keyboard_buffered(), 0);
    delay(0);
    EXPECT_EQ(take_keys(), (Keys{{'x', 0x2D}}));
    EXPECT_EQ(backend_->quiet_until_ns(), 10 * MS);
}

// With Num Lock off, KP8 gives character 0 with its scan code and KP5 gives no key at all, hence
// two keys from three presses. bioskey(2) reads the shift state without taking a key.
TEST_F(SimBackendTest, KeypadFollowsNumLock) {
    start("key KP8\nnumlock off\nkey KP8\nkey KP5\nwait 10\nnumlock on\nkey KP2\n");
    EXPECT_EQ(take_keys(), (Keys{{'8', 0x48}, {0, 0x48}}));
    EXPECT_EQ(bioskey(2) & pc::SHIFT_NUM_LOCK, 0);
    delay(10);
    EXPECT_NE(bioskey(2) & pc::SHIFT_NUM_LOCK, 0);
    EXPECT_EQ(getch(), '2');
}

// On a real PC a held Shift reverses Num Lock for the keypad; here it must not. RShift with KP8
// still types '8' while Num Lock is on, and still gives the arrow while it is off.
TEST_F(SimBackendTest, NumLockAloneDecidesWhatTheKeypadTypes) {
    struct Case {
        const char* script;
        Keys keys;
    };
    const Case cases[] = {
        {"key KP8\nkey KP5\n", {{'8', 0x48}, {'5', 0x4C}}},
        {"down RShift\nkey KP8\nkey KP5\n", {{'8', 0x48}, {'5', 0x4C}}},
        {"down LShift\ndown KP4\nup LShift\nkey KP4\n", {{'4', 0x4B}, {'4', 0x4B}}},
        {"down LShift\ndown RShift\nkey KP1\n", {{'1', 0x4F}}},
        {"numlock off\ndown RShift\nkey KP8\nkey KP5\n", {{0, 0x48}}},
        {"numlock off\nkey KP8\nkey KP5\n", {{0, 0x48}}},
        {"down RShift\nkey Up\n", {{0, 0x48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script);
        EXPECT_EQ(take_keys(), c.keys);
    }
}

// Compares the whole state, so no other shift or lock bit may be set at the start.
TEST_F(SimBackendTest, NumLockIsOnAtStart) {
    start("");
    EXPECT_EQ(bioskey(2), pc::SHIFT_NUM_LOCK);
}

// getch hands out a key without a character in two calls, first 0 and then the scan code, so two
// keys take four calls.
TEST_F(SimBackendTest, ExtendedKeysReadAsZeroThenScan) {
    start("key Up\nkey F1\n");
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x48);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x3B);
}

// The mask 0x0F keeps the bits of the held Shift, Ctrl and Alt keys and drops Num Lock, which is
// on from the start. Holding a modifier puts nothing in the buffer. The script's q stays a small q
// though LShift is down, and its release adds no second key.
TEST_F(SimBackendTest, HeldKeysSetTheShiftState) {
    start("down Ctrl\ndown Alt\nwait 5\nup Ctrl\ndown RShift\nwait 5\nup Alt\nup RShift\n"
          "down LShift\ndown q\nup q\n");
    EXPECT_EQ(bioskey(2) & 0x0F, pc::SHIFT_CTRL | pc::SHIFT_ALT);
    delay(5);
    EXPECT_EQ(bioskey(2) & 0x0F, pc::SHIFT_ALT | pc::SHIFT_RIGHT);
    delay(5);
    EXPECT_EQ(bioskey(2) & 0x0F, pc::SHIFT_LEFT);
    EXPECT_EQ(take_keys(), (Keys{{'q', 0x10}}));
}

// Stick and buttons keep their state until the script changes it: releasing button 1 leaves button
// 2 down.
TEST_F(SimBackendTest, StickAndButtonsReachTheGamePort) {
    start("stick -1.0 0.5\nwait 5\nbutton 1 down\nbutton 2 down\nwait 5\nbutton 1 up\n");
    EXPECT_TRUE(pc::joystick().connected);
    EXPECT_FLOAT_EQ(pc::joystick().x, -1.0f);
    EXPECT_FLOAT_EQ(pc::joystick().y, 0.5f);
    EXPECT_FALSE(pc::joystick().button1);
    delay(5);
    EXPECT_TRUE(pc::joystick().button1);
    EXPECT_TRUE(pc::joystick().button2);
    delay(5);
    EXPECT_FALSE(pc::joystick().button1);
    EXPECT_TRUE(pc::joystick().button2);
}

// The text may stand anywhere among other characters, here between blanks. It is noticed at the
// next look, with the clock still at 300 ms, and the "wait 20" counts from there, so y is due at
// 320 ms.
TEST_F(SimBackendTest, UntilTextWaitsForTheScreen) {
    start("until-text \"Play Kelvox\" 1000\nkey x\nwait 20\nkey y\n");
    delay(300);
    EXPECT_EQ(pc::keyboard_buffered(), 0);
    cputs("  Play Kelvox  ");
    delay(0);
    EXPECT_EQ(take_keys(), (Keys{{'x', 0x2D}}));
    EXPECT_EQ(pc::now_ns() / MS, 300u);
    delay(20);
    EXPECT_EQ(take_keys(), (Keys{{'y', 0x15}}));
}

// The timeout counts from the moment the step begins, 100 + 1000 = 1100 ms. It cuts the longer
// wait short at that moment with status 125.
TEST_F(SimBackendTest, UntilTextFailsAtItsTimeout) {
    start("wait 100\nuntil-text \"Never\" 1000\n");
    EXPECT_EQ(exit_status_waiting_until(5000 * MS), 125);
    EXPECT_EQ(pc::now_ns(), 1100 * MS);
}

// The limit holds even for an empty script. Its status 124 differs from the 125 of a step that
// timed out.
TEST_F(SimBackendTest, TimeLimitEndsTheRunAtItsMoment) {
    start("", 7);
    EXPECT_EQ(exit_status_waiting_until(60000 * MS), 124);
    EXPECT_EQ(pc::now_ns(), 7000 * MS);
}

// Unlike the limit and the timeouts, a close does not cut a wait short.
TEST_F(SimBackendTest, CloseEndsTheProgramAtTheNextLookWithStatusZero) {
    start("wait 40\nclose\n");
    delay(39);
    // Due in the middle of the wait, it ends the program at the wait's end, its next look.
    EXPECT_EQ(exit_status_waiting_until(1000 * MS), 0);
    EXPECT_EQ(pc::now_ns(), 1000 * MS);
}

// A script that names no adapters gets both. The second start shows that the choice of the first
// script does not carry over.
TEST_F(SimBackendTest, AdaptersAreTheMachines) {
    start("adapters cga\n");
    EXPECT_FALSE(backend_->has_adapter(pc::Adapter::EGA));
    EXPECT_TRUE(backend_->has_adapter(pc::Adapter::CGA));
    start("");
    EXPECT_TRUE(backend_->has_adapter(pc::Adapter::EGA));
    EXPECT_TRUE(backend_->has_adapter(pc::Adapter::CGA));
}

TEST_F(SimBackendTest, SpeakerChangesAreLoggedInMicroseconds) {
    start("");
    backend_->speaker_event({1500 * pc::NS_PER_US, true, 1193});
    backend_->speaker_event({2000 * pc::NS_PER_US + 999, false, 0});
    backend_->speaker_event({3 * MS, true, 65535});
    EXPECT_EQ(speaker_.str(), "1500 1000.2\n2000 off\n3000 18.2\n");
}

TEST_F(SimBackendTest, UntilTickLetsTheNextKeyInBeforeTheNextTick) {
    start("until-tick 2 5000\nkey KP6\nuntil-tick 1\nkey KP4\n");
    std::ostringstream trace;
    // Ties the game hook to the backend; until-tick learns of ended ticks through it.
    simulator::watch_games(*backend_, &trace);
    notify_game_hook(GameEvent::STARTED, 4321);
    notify_game_hook(GameEvent::TICK_ENDED);
    EXPECT_EQ(pc::keyboard_buffered(), 0);
    notify_game_hook(GameEvent::TICK_ENDED);
    // until-tick 1 is met at once: tick 1 of the game in progress has ended already.
    EXPECT_EQ(take_keys(), (Keys{{'6', 0x4D}, {'4', 0x4B}}));
    // The script has run out, so another game brings no further key.
    notify_game_hook(GameEvent::STARTED, 4322);
    EXPECT_EQ(pc::keyboard_buffered(), 0);
}

// One tick of the three ends and then no more come. Ended ticks do not move the clock here, so the
// timeout falls at 200 ms from the start.
TEST_F(SimBackendTest, UntilTickFailsAtItsTimeout) {
    start("until-tick 3 200\n");
    simulator::watch_games(*backend_, nullptr);
    notify_game_hook(GameEvent::STARTED, 1);
    notify_game_hook(GameEvent::TICK_ENDED);
    EXPECT_EQ(exit_status_waiting_until(1000 * MS), 125);
    EXPECT_EQ(pc::now_ns(), 200 * MS);
}

// Sets the game's globals by hand and sends the hook events itself, so the text of the trace is
// checked without playing a game.
TEST_F(SimBackendTest, TraceWritesGameAndTickLines) {
    start("");
    std::ostringstream trace;
    simulator::watch_games(*backend_, &trace);
    adapter = 1;
    sound_on = 0;
    profile = CGA_PROFILE;
    // Clears the rows beyond the CGA board too, so the Martini placed there is the one thing that
    // could leak into the trace.
    for (int i = 0; i < BOARD_COLS * MAX_BOARD_ROWS; ++i)
        board.cells[i] = EMPTY_SPACE;
    board.at(0, 0) = BARREN_AREA;
    board.at(22, 0) = PRE_BARREN_AREA;
    board.at(1, 13) = DEMON;
    board.at(2, 14) = MARTINI; // beyond the rows in play on CGA
    game = GameState{};
    // Above the largest signed 32-bit number, so a score written as signed would come out
    // negative.
    game.score = 4000000000u;
    game.level = 51;
    game.dir_x = -1;
    notify_game_hook(GameEvent::STARTED, 65535);
    notify_game_hook(GameEvent::TICK_ENDED);
    game.game_over = 1;
    // A second start raises the game number to 2 and begins the tick count again at 1.
    notify_game_hook(GameEvent::STARTED, 7);
    notify_game_hook(GameEvent::TICK_ENDED);

    // The board is written row by row, one character a cell, 23 columns by the 14 rows of the CGA
    // profile. The cell at column 1 of row 13 is therefore the second character of the last row.
    std::string row0 = "f" + std::string(21, '3') + "e";
    std::string middle(23 * 12, '3');
    std::string row13 = "3a" + std::string(21, '3');
    std::string board_text = row0 + middle + row13;
    ASSERT_EQ(board_text.size(), 23u * 14u);
    std::string tick = "\"level\":51,\"level_in_cycle\":1,\"score\":4000000000,\"worms\":4,"
                       "\"forcefields\":0,\"pause\":0,\"safelane\":22,\"col\":12,\"row\":8,"
                       "\"dx\":-1,\"dy\":1,\"game_over\":";
    EXPECT_EQ(trace.str(), "{\"game\":1,\"seed\":65535,\"adapter\":1,\"sound\":0}\n"
                           "{\"tick\":1," +
                               tick + "0,\"board\":\"" + board_text +
                               "\"}\n"
                               "{\"game\":2,\"seed\":7,\"adapter\":1,\"sound\":0}\n"
                               "{\"tick\":1," +
                               tick + "1,\"board\":\"" + board_text + "\"}\n");
    // These globals outlive the test, and later tests in the same process would otherwise begin
    // with its values.
    program_flags = {};
    game = GameState{};
}

} // namespace
