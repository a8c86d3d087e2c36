// How pictures reach the window: through SDL's renderer (a graphics card's work), or through our
// own scaler onto the window surface when the renderer would only draw on the processor.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>

namespace sdl {

enum class PresentationPath { RENDERER, SURFACE };

// The environment variable that fixes the path ("renderer" or "surface"); unset or any other
// value leaves the choice to the host.
constexpr const char* PRESENTATION_PATH_VARIABLE = "KELVOX_PRESENT";

// The path the variable's value asks for; nothing for nullptr (unset) or any other word.
std::optional<PresentationPath> requested_path(const char* value);

// Whether an OpenGL renderer string names one of Mesa's processor rasterisers.
bool processor_gl_renderer(std::string_view gl_renderer);

// Whether the window's display server offers direct rendering at all (X11's DRI2, DRI3 or the
// proprietary driver's GLX): without it every OpenGL renderer runs on the processor, and none is
// even loaded. True for other display servers, where only the renderer itself tells.
bool display_may_accelerate(SDL_Window* window);

// Whether a renderer draws on the processor: SDL's software renderer, or OpenGL by Mesa's
// rasterisers. Its OpenGL context must be current, as after SDL_CreateRenderer.
bool renderer_on_processor(SDL_Renderer* renderer);

} // namespace sdl
