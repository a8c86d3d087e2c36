/*
 * Decides whether pictures go through SDL's renderer or onto the window surface. The presenter
 * first asks for a path fixed by the user, then whether the display can accelerate at all, and
 * last, once a renderer exists, whether that one really draws on the processor. Doubtful cases
 * keep the renderer.
 */
#include "platform/sdl/presentation_path.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#if defined(KELVOX_X11)
#include <X11/Xlib.h>
#endif

namespace sdl {
namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

constexpr std::array<std::string_view, 4> PROCESSOR_RASTERISERS = {"llvmpipe", "softpipe", "swrast",
                                                                   "software"};

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, so each character passes as unsigned.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

// The match is exact, case included: "Surface" gives nothing.
std::optional<PresentationPath> requested_path(const char* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::string_view word = value;
    if (word == "renderer") {
        return PresentationPath::RENDERER;
    }
    if (word == "surface") {
        return PresentationPath::SURFACE;
    }
    return std::nullopt;
}

// Finds the name anywhere and in any case: "llvmpipe (LLVM 15.0.7, 256 bits)" counts.
bool processor_gl_renderer(std::string_view gl_renderer) {
    const std::string name = lower(gl_renderer);
    return std::any_of(PROCESSOR_RASTERISERS.begin(), PROCESSOR_RASTERISERS.end(),
                       [&](std::string_view r) { return name.find(r) != std::string::npos; });
}

bool display_may_accelerate(SDL_Window* window) {
#if defined(KELVOX_X11)
    SDL_SysWMinfo info;
    // SDL compares this version before it fills the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
            int opcode = 0;
            int event = 0;
            int error = 0;
            if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) {
                return true;
            }
        }
        // An X display with none of the three extensions.
        return false;
    }
#else
    (void)window;
#endif
    return true;
}

bool renderer_on_processor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        // An unknown renderer is kept rather than given up.
        return false;
    }
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
        return true;
    }
    // The first six letters cover "opengl", "opengles" and "opengles2".
    const std::string_view name = info.name;
    if (name.substr(0, 6) != "opengl" || SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    // Looked up at run time, so nothing here links against OpenGL.
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl_renderer =
        get_string != nullptr ? get_string(GL_RENDERER_NAME) : nullptr;
    return gl_renderer != nullptr &&
           processor_gl_renderer(reinterpret_cast<const char*>(gl_renderer));
}

} // namespace sdl
