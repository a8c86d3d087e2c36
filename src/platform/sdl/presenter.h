// The window: shows the emulated monitor's picture, toggles full screen, takes screenshots.
#pragma once

#include <SDL.h>

#include "platform/display.h"

namespace sdl {

class Presenter {
  public:
    // Opens the window "Kelvox"; false when the host has no display for it.
    bool open();
    ~Presenter();

    // Takes the picture (swapping the caller's buffer for the old one) and shows it.
    void show(pc::Frame& frame);
    void redraw();
    void toggle_fullscreen();
    // Writes the picture as the window shows it, 1280x960, as the next free kelvox-NNN.png in
    // the current directory (where the program keeps its files).
    void save_screenshot();

  private:
    void upload();
    SDL_Texture* sharp_texture(int w, int h);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* sharp_ = nullptr;
    int source_w_ = 0;
    int source_h_ = 0;
    int sharp_w_ = 0;
    int sharp_h_ = 0;
    pc::Frame frame_;
    int next_screenshot_ = 1;
};

} // namespace sdl
