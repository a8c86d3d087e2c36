// A script's commands all at once, for tests that look at them by index.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"

inline std::vector<pc::ScriptLine> script_lines(const std::string& text) {
    const pc::Script script = pc::parse_script(text);
    std::vector<pc::ScriptLine> lines;
    for (pc::ScriptCursor cursor(script); !cursor.at_end(); cursor.advance())
        lines.push_back(cursor.line());
    return lines;
}
