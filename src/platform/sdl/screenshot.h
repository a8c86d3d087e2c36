// Screenshots as the window shows the picture: 4:3, sharp, at twice the monitor's 640x480.
#pragma once

#include "platform/display.h"

namespace sdl {

// The frame (any size, e.g. EGA 640x350, CGA 640x200) as a 1280x960 picture: enlarged by whole
// numbers first, pixel for pixel, then blended between neighbouring rows (or columns) only for
// the last step that no whole number reaches. An empty frame gives an empty picture.
pc::Frame monitor_picture(const pc::Frame& frame);

} // namespace sdl
