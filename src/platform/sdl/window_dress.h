// What the window wears besides the picture: the game's icon and a smallest size.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdl {

// A square icon, 0xAARRGGBB row by row; the build makes WINDOW_ICON from the game's art.
struct IconImage {
    int size_px;
    const std::uint32_t* argb;
};
extern const IconImage WINDOW_ICON;

// Sets the icon and the smallest size, the monitor's 640x480, below which the picture would
// squeeze its 640 columns together.
void dress_window(SDL_Window* window);

} // namespace sdl
