// The simulator's script parser on any text: lines it takes, or a ScriptError naming a line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const sim::ScriptLine& line : sim::parse_script(text))
            if (line.line < 1)
                std::abort(); // every command comes from a line of the text
    } catch (const sim::ScriptError&) {
    }
    return 0;
}
