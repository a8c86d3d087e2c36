// The script of input and checks, one command a line, read before the program starts into a
// compact form: the simulator runs it, and a recording made in the window is one, replayed by
// either backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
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

// The longest line a script may hold, in bytes (its line end aside).
constexpr std::size_t MAX_SCRIPT_LINE_BYTES = 4096;
// The most a script's compact form may take, in bytes: about 3 a `wait`, 11 an `at`.
constexpr std::size_t MAX_SCRIPT_BYTES = std::size_t(256) << 20;
// The longest error message, in characters, the file's bytes in it escaped.
constexpr std::size_t MAX_SCRIPT_ERROR_CHARS = 160;

// The title on a recording's first line ("# kelvox VERSION: " and it): a script with it is a
// recording, whose screenshots and screens go only to kelvox-NNN.png and kelvox-NNN.txt here.
constexpr std::string_view RECORDING_TITLE = "a recording of every input the emulated PC received";

// A fault in the script; what() names the line, its control characters and other bytes beyond
// printable ASCII shown as \xNN, cut to MAX_SCRIPT_ERROR_CHARS.
class ScriptError : public std::runtime_error {
  public:
    ScriptError(int line, const std::string& message);
};

// The commands of a script, a few bytes each, read in order by a ScriptCursor.
class Script {
  public:
    std::size_t size() const { return count_; }
    // The script began with a recording's title line.
    bool recording() const { return recording_; }

  private:
    friend class ScriptCursor;
    friend Script parse_script(std::istream& in);
    void add(ScriptLine line);

    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
    int last_line_ = 0; // lines are kept as steps from the one before
    bool recording_ = false;
};

// The script's commands one at a time; the script must outlive it and stay where it is.
class ScriptCursor {
  public:
    explicit ScriptCursor(const Script& script);
    bool at_end() const { return at_end_; }
    // The present command; only while not at the end.
    const ScriptLine& line() const { return line_; }
    void advance();

  private:
    const Script* script_;
    std::size_t offset_ = 0;
    int last_line_ = 0;
    bool at_end_ = false;
    ScriptLine line_;
};

// Every command of the script in order, read as it streams in; throws ScriptError at the first
// faulty line, a line longer than MAX_SCRIPT_LINE_BYTES, or past MAX_SCRIPT_BYTES.
Script parse_script(std::istream& in);
Script parse_script(const std::string& text);

// Where a run stands against an `at`: before it, at it (its time, and its look when it has one),
// or past it, when a replay has left its recording.
enum class AtState { BEFORE, MET, PASSED };
AtState at_state(const ScriptLine& at, Nanoseconds now, std::uint64_t looks);
// Why a run is past an `at`, for the error line.
std::string at_passed(const ScriptLine& at, Nanoseconds now, std::uint64_t looks);

// Joystick A after a `stick` or `button` line: either connects it, centred when it was not.
JoystickState joystick_after(const JoystickState& before, const ScriptLine& line);

} // namespace pc
