// The script of input and checks, one command a line, read whole before the program starts: the
// simulator runs it, and a recording made in the window is one, replayed by either backend.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/gameport.h"

namespace pc {

enum class Command {
    WAIT,       // ms
    KEY,        // text: the key name
    TYPE,       // text: the characters
    DOWN,       // text: the key name
    UP,         // text: the key name
    NUMLOCK,    // on
    STICK,      // x, y
    BUTTON,     // number, on (held down)
    UNTIL_TEXT, // text, ms
    UNTIL_TICK, // number, ms
    UNTIL_GAME, // number, ms
    SCREEN,     // text: the file
    SHOT,       // text: the file
    ADAPTERS,   // ega, cga
    CLOSE,
    AT,          // at_ns, look (0: any)
    KEYCODE,     // ascii, scan
    SHIFT_STATE, // number: the whole shift-state byte
};

constexpr std::uint64_t UNTIL_TEXT_DEFAULT_MS = 60000;
constexpr std::uint64_t UNTIL_TICK_DEFAULT_MS = 600000;
constexpr std::uint64_t UNTIL_GAME_DEFAULT_MS = 600000;

struct ScriptLine {
    Command command = Command::CLOSE;
    int line = 0; // 1-based line of the script
    std::string text;
    std::uint64_t ms = 0;
    long number = 0;
    bool on = false;
    float x = 0.0f;
    float y = 0.0f;
    bool connected = true; // stick: false for "stick off", the joystick unplugged
    std::uint64_t at_ns = 0;
    std::uint64_t look = 0; // at: the program's look at its input since power-on, counted from 1
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
    bool ega = true;
    bool cga = true;
};

// A fault in the script; what() names the line.
class ScriptError : public std::runtime_error {
  public:
    ScriptError(int line, const std::string& message);
};

// Every command of the script in order; throws ScriptError at the first faulty line.
std::vector<ScriptLine> parse_script(const std::string& text);

// Where a run stands against an `at`: before it, at it (its time, and its look when it has one),
// or past it, when a replay has left its recording.
enum class AtState { BEFORE, MET, PASSED };
AtState at_state(const ScriptLine& at, Nanoseconds now, std::uint64_t looks);
// Why a run is past an `at`, for the error line.
std::string at_passed(const ScriptLine& at, Nanoseconds now, std::uint64_t looks);

// Joystick A after a `stick` or `button` line: either connects it, centred when it was not.
JoystickState joystick_after(const JoystickState& before, const ScriptLine& line);

} // namespace pc
