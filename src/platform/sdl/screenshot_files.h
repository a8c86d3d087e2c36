// The names of the window's screenshots: kelvox-001.png to kelvox-999.png in the current
// directory.
#pragma once

#include <string>

namespace sdl {

// The first name from number on that no file has yet, number moved past it; empty when all the
// names up to 999 are taken.
std::string next_screenshot_file(int& number);

} // namespace sdl
