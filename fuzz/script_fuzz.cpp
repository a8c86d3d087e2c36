// The simulator's script parser on any text: lines it takes, or a ScriptError naming a line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const pc::ScriptLine& line : pc::parse_script(text))
            if (line.line < 1)
                std::abort(); // every command comes from a line of the text
    } catch (const pc::ScriptError&) {
    }
    return 0;
}
