// The Hall's own page at `/`: the table drawn as the game's Top Forty screen (its colours, the
// EGA's code page 437 font on a canvas), the same entries as text with their "Watch" links, and a
// place to drop a recording to send it.
#pragma once

#include <string>

namespace hall {

const std::string& hall_page();
// The font the page draws with: {"height", "glyphs" (base64, one byte a row), "unicode"}.
const std::string& hall_font_json();

} // namespace hall
