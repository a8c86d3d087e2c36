// The simulator's script parser on any text: lines it takes in order, or a ScriptError naming a
// line, printable and short.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const pc::Script script = pc::parse_script(text);
        int last_line = 0;
        for (pc::ScriptCursor cursor(script); !cursor.at_end(); cursor.advance()) {
            // Every command comes from a line of the text, in order.
            if (cursor.line().line <= last_line)
                std::abort();
            last_line = cursor.line().line;
        }
    } catch (const pc::ScriptError& error) {
        // What reaches the terminal is printable and short, whatever the text held.
        const std::string shown = error.what();
        if (shown.size() > pc::MAX_SCRIPT_ERROR_CHARS)
            std::abort();
        for (const char ch : shown)
            if (static_cast<unsigned char>(ch) < ' ' || static_cast<unsigned char>(ch) >= 0x7F)
                std::abort();
    }
    return 0;
}
