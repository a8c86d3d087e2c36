// The real process's environment and the folder of its executable, for the program to find its
// files wherever it was installed.
#include <SDL.h>

#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

namespace sdl {

std::optional<std::string> SdlBackend::environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string SdlBackend::program_folder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    std::string folder(base);
    SDL_free(base);
    return folder;
}

} // namespace sdl
