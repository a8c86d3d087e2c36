// Frames as PNG files, for screenshots and contact sheets; a unit of its own, not a PC service.
#pragma once

#include <string>

#include "platform/display.h"

namespace pc {

// Writes a frame as a PNG file (8-bit RGB); false when the file cannot be written.
bool write_png(const std::string& path, const Frame& frame);

} // namespace pc
