// Frames as PNG files, for screenshots, contact sheets and icons; a unit of its own, not a PC
// service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/display.h"

namespace pc {

struct PngLook {
    // A colour (0xRRGGBB) that viewers show as transparent, for icons; none by default.
    std::optional<std::uint32_t> transparent_rgb;
};

// Writes a frame as a compressed PNG file (8-bit RGB), first as path + ".new", renamed to path
// once whole; false when the frame is empty or does not hold width x height pixels, or the file
// cannot be written (then neither file is left).
bool write_png(const std::string& path, const Frame& frame, const PngLook& look = {});

} // namespace pc
