// The simulator's script: one command a line, read whole before the program starts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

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
    SCREEN,     // text: the file
    SHOT,       // text: the file
    ADAPTERS,   // ega, cga
    CLOSE,
};

constexpr std::uint64_t UNTIL_TEXT_DEFAULT_MS = 60000;
constexpr std::uint64_t UNTIL_TICK_DEFAULT_MS = 600000;

struct ScriptLine {
    Command command = Command::CLOSE;
    int line = 0; // 1-based line of the script
    std::string text;
    std::uint64_t ms = 0;
    long number = 0;
    bool on = false;
    float x = 0.0f;
    float y = 0.0f;
    bool ega = true;
    bool cga = true;
};

// A fault in the script; what() names the line.
class ScriptError : public std::runtime_error {
  public:
    ScriptError(int line, const std::string& message);
};

std::vector<ScriptLine> parse_script(const std::string& text);

} // namespace sim
