// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// What the glyph of byte shows: the control range as its symbols, 0x00 as U+0000.
char32_t cp437_to_unicode(std::uint8_t byte);
// The byte whose glyph shows code_point; -1 when the code page lacks it.
int unicode_to_cp437(char32_t code_point);
// Appends code_point (below U+10000, as code page 437's are) to text as UTF-8.
void append_utf8(std::string& text, char32_t code_point);

} // namespace pc
