#include "platform/sdl/window_dress.h"

#include "platform/picture_layout.h"

namespace sdl {

void dress_window(SDL_Window* window) {
    const pc::Rect smallest = pc::monitor_size();
    SDL_SetWindowMinimumSize(window, smallest.w, smallest.h);
    constexpr int BITS_PER_PIXEL = 32;
    constexpr int BYTES_PER_PIXEL = 4;
    // SDL copies the pixels into the window manager's property; the surface only borrows them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(WINDOW_ICON.argb), WINDOW_ICON.size_px, WINDOW_ICON.size_px,
        BITS_PER_PIXEL, WINDOW_ICON.size_px * BYTES_PER_PIXEL, SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

} // namespace sdl
