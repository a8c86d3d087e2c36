// The window: shows the emulated monitor's picture, toggles full screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sdl/window_settings.h"
#include "platform/software_scaler.h"

namespace sdl {

class Presenter {
  public:
    // Opens the window "Kelvox" at the settings' size and full screen, the picture scaled as they
    // say; without a size, the largest whole multiple of 640x480 that fits the screen's usable
    // area. False when the host has no display for it. Pictures go through SDL's renderer, or
    // through our own scaler onto the window surface when that renderer would draw on the
    // processor (or KELVOX_PRESENT says so).
    bool open(const WindowSettings& settings);
    ~Presenter();

    // Takes the picture (swapping the caller's buffer for the old one) and shows it.
    void show(pc::IndexedFrame& frame);
    void redraw();
    void toggle_fullscreen();
    bool full_screen() const;
    // The window's size out of full screen, in the units SDL_SetWindowSize takes.
    WindowSize window_size() const;
    void set_scaling(Scaling scaling, Aspect aspect);
    // The title says "Kelvox (paused)" while paused.
    void set_paused(bool paused);
    // A short note in the title ("Volume 60%") for a few seconds from host time now_ms.
    void note(std::string text, std::uint64_t now_ms);
    // Puts the title right at host time now_ms: paused or not, the note while fresh, else the
    // failure that lasts the run (pc::window_notice) once there is one.
    void show_title(std::uint64_t now_ms);
    // The picture shown last; empty before the first.
    const pc::IndexedFrame& shown() const { return frame_; }

  private:
    bool open_renderer();
    void upload();
    SDL_Texture* sharp_texture(int w, int h);
    void draw_with_renderer();
    // Only the rows the scaler changed go to the window, or every row when whole_window is set.
    void draw_on_surface(bool whole_window);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* sharp_ = nullptr;
    int source_w_ = 0;
    int source_h_ = 0;
    int sharp_w_ = 0;
    int sharp_h_ = 0;
    pc::IndexedFrame frame_;
    pc::Frame coloured_; // the renderer's texture
    pc::SoftwareScaler scaler_;
    // The whole window as the scaler drew it, window_w_ pixels a row, when the window surface's
    // layout needs a conversion.
    std::vector<std::uint32_t> window_pixels_;
    int window_w_ = 0;
    int window_h_ = 0;
    Scaling scaling_ = Scaling::sharp;
    Aspect aspect_ = Aspect::four_three;
    bool paused_ = false;
    std::string note_;
    std::uint64_t note_until_ms_ = 0;
    std::string title_shown_;
};

} // namespace sdl
