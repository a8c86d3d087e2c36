#include "platform/sdl/presenter.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/png_writer.h"
#include "platform/sdl/picture_layout.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/window_dress.h"

namespace sdl {
namespace {

constexpr const char* WINDOW_TITLE = "Kelvox";
constexpr int LAST_SCREENSHOT_NUMBER = 999;

std::string screenshot_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "kelvox-%03d.png", number);
    return name;
}

} // namespace

bool Presenter::open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        desktop.w = 1024;
        desktop.h = 768;
    }
    const Rect size = first_window_size(desktop.w, desktop.h);
    // Hidden until the renderer stands: making one may replace the window, a visible flash.
    window_ = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    dress_window(window_);
    SDL_ShowWindow(window_);
    redraw();
    return true;
}

Presenter::~Presenter() {
    if (sharp_ != nullptr) {
        SDL_DestroyTexture(sharp_);
    }
    if (source_ != nullptr) {
        SDL_DestroyTexture(source_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

void Presenter::show(pc::Frame& frame) {
    std::swap(frame_, frame);
    upload();
    redraw();
}

void Presenter::upload() {
    if (frame_.width <= 0 || frame_.height <= 0 ||
        frame_.pixels.size() < std::size_t(frame_.width) * std::size_t(frame_.height)) {
        return;
    }
    if (source_ == nullptr || source_w_ != frame_.width || source_h_ != frame_.height) {
        if (source_ != nullptr) {
            SDL_DestroyTexture(source_);
        }
        // 0xRRGGBB words are the renderer's RGB888 layout as they stand.
        source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    frame_.width, frame_.height);
        if (source_ == nullptr) {
            return;
        }
        source_w_ = frame_.width;
        source_h_ = frame_.height;
    }
    SDL_UpdateTexture(source_, nullptr, frame_.pixels.data(),
                      frame_.width * int(sizeof(frame_.pixels[0])));
}

SDL_Texture* Presenter::sharp_texture(int w, int h) {
    if (sharp_ != nullptr && sharp_w_ == w && sharp_h_ == h) {
        return sharp_;
    }
    if (sharp_ != nullptr) {
        SDL_DestroyTexture(sharp_);
    }
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (sharp_ != nullptr) {
        SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    }
    sharp_w_ = w;
    sharp_h_ = h;
    return sharp_;
}

// Pixels are first enlarged by whole numbers, sharp; only the last step to the 4:3 picture
// blends neighbouring pixels, and only where the size is not a whole multiple.
void Presenter::redraw() {
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (source_ != nullptr) {
        const Rect picture = picture_rect(out_w, out_h);
        const SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
        const int sharp_w = source_w_ * whole_scale(picture.w, source_w_);
        const int sharp_h = source_h_ * whole_scale(picture.h, source_h_);
        const bool whole = sharp_w == picture.w && sharp_h == picture.h;
        // A sharp copy enlarged by one both ways would equal the frame: blending straight from the
        // frame gives the same picture and saves a pass.
        const bool blend_source = !whole && sharp_w == source_w_ && sharp_h == source_h_;
        SDL_SetTextureScaleMode(source_, blend_source ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_Texture* sharp = nullptr;
        if (!whole && !blend_source && SDL_RenderTargetSupported(renderer_)) {
            sharp = sharp_texture(sharp_w, sharp_h);
        }
        if (sharp != nullptr && SDL_SetRenderTarget(renderer_, sharp) == 0) {
            SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, sharp, nullptr, &target);
        } else {
            SDL_RenderCopy(renderer_, source_, nullptr, &target);
        }
    }
    SDL_RenderPresent(renderer_);
}

void Presenter::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw();
}

void Presenter::save_screenshot() {
    if (frame_.pixels.empty()) {
        return;
    }
    while (next_screenshot_ <= LAST_SCREENSHOT_NUMBER &&
           std::filesystem::exists(screenshot_name(next_screenshot_))) {
        ++next_screenshot_;
    }
    if (next_screenshot_ <= LAST_SCREENSHOT_NUMBER) {
        pc::write_png(screenshot_name(next_screenshot_++), monitor_picture(frame_));
    }
}

} // namespace sdl
