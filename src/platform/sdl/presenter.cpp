/*
 * Owns the window and draws the last frame into it, by SDL's renderer or by the processor's scaler
 * onto the window surface. The path is chosen once in open(); from then on a null renderer_ means
 * the surface path, and the drawing calls branch on that. Each shown frame is kept, so a resize, a
 * new scaling or a lost surface can be redrawn without the program sending another.
 */
#include "platform/sdl/presenter.h"

#include <optional>

#include "platform/failure_report.h"
#include "platform/picture_layout.h"
#include "platform/sdl/picture_fit.h"
#include "platform/sdl/presentation_path.h"
#include "platform/sdl/window_dress.h"

namespace sdl {
namespace {

constexpr const char* WINDOW_TITLE = "Kelvox";
// How long a key's note stays in the title.
constexpr std::uint64_t NOTE_MS = 3000;

// The screen's usable area (less the panels), or its whole size where SDL knows no panels.
pc::Rect first_size() {
    SDL_Rect usable{};
    // Display 0 is measured because no window exists yet; if neither query answers, the monitor's
    // own size serves.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            return pc::monitor_size();
        }
        usable.w = desktop.w;
        usable.h = desktop.h;
    }
    return pc::first_window_size(usable.w, usable.h);
}

} // namespace

// Builds everything while the window is hidden, then dresses, shows and paints it. A false return
// after the window was made has destroyed it and cleared the pointer, so the destructor does not
// release it twice.
bool Presenter::open(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    pc::Rect size = first_size();
    // A saved size counts only when both sides are positive; otherwise the size fitted to the
    // screen stands.
    if (settings.window_size.width > 0 && settings.window_size.height > 0) {
        size.w = settings.window_size.width;
        size.h = settings.window_size.height;
    }
    // Called while window_ is still null, so it only stores the choice and sets up the scaler;
    // redrawing has to wait.
    set_scaling(settings.scaling, settings.aspect);
    // Hidden until the renderer stands: making one may replace the window, a visible flash.
    window_ = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                                   (settings.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window_ == nullptr) {
        return false;
    }
    const std::optional<PresentationPath> requested =
        requested_path(SDL_getenv(PRESENTATION_PATH_VARIABLE));
    // A path fixed by the user wins. Without one the surface is taken at once where the display
    // cannot accelerate, which saves loading a renderer only to drop it.
    const bool surface = requested.has_value() ? *requested == PresentationPath::SURFACE
                                               : !display_may_accelerate(window_);
    if (!surface && !open_renderer()) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    // Only an unrequested renderer is dropped for drawing on the processor; a user who asked for
    // "renderer" keeps it.
    if (renderer_ != nullptr && !requested.has_value() && renderer_on_processor(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (renderer_ == nullptr) {
        // The window surface would otherwise be drawn through a renderer itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The last resort: without a window surface even a renderer on the processor is better
        // than no window.
        if (SDL_GetWindowSurface(window_) == nullptr && !open_renderer()) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
    }
    dress_window(window_);
    SDL_ShowWindow(window_);
    redraw();
    return true;
}

bool Presenter::open_renderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    return renderer_ != nullptr;
}

// Released from the inside out: textures belong to the renderer, and the renderer to the window.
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

void Presenter::show(pc::IndexedFrame& frame) {
    // The swap avoids copying the pixels and hands the previous frame's buffers back to the
    // caller, whose frame therefore no longer holds the picture just shown.
    std::swap(frame_, frame);
    if (renderer_ != nullptr) {
        upload();
        draw_with_renderer();
    } else {
        draw_on_surface(false);
    }
}

void Presenter::set_paused(bool paused) {
    paused_ = paused;
}

void Presenter::note(std::string text, std::uint64_t now_ms) {
    note_ = std::move(text);
    note_until_ms_ = now_ms + NOTE_MS;
}

void Presenter::show_title(std::uint64_t now_ms) {
    std::string title = WINDOW_TITLE;
    if (paused_) {
        title += " (paused)";
    }
    // A key's note hides the standing notice until its time is up. A note made at 10000 ms ends at
    // 13000, and at exactly 13000 the notice is back.
    const std::string told = now_ms < note_until_ms_ ? note_ : pc::window_notice();
    if (!told.empty()) {
        title += ": " + told;
    }
    // The window manager is only told of a change, so this can be called as often as the loop
    // likes.
    if (title != title_shown_) {
        title_shown_ = std::move(title);
        SDL_SetWindowTitle(window_, title_shown_.c_str());
    }
}

void Presenter::upload() {
    // A frame with fewer indices than its size claims would be read past its end: 320 x 200 needs
    // 64000. Such a frame leaves the previous texture as it was.
    if (frame_.width <= 0 || frame_.height <= 0 ||
        frame_.indices.size() < std::size_t(frame_.width) * std::size_t(frame_.height)) {
        return;
    }
    pc::colour_frame(frame_, coloured_);
    if (source_ == nullptr || source_w_ != frame_.width || source_h_ != frame_.height) {
        if (source_ != nullptr) {
            SDL_DestroyTexture(source_);
        }
        // 0xRRGGBB words are the renderer's RGB888 layout as they stand.
        source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    frame_.width, frame_.height);
        // source_ is null now, so drawing leaves the window black and the next frame tries again.
        if (source_ == nullptr) {
            return;
        }
        source_w_ = frame_.width;
        source_h_ = frame_.height;
    }
    // The pitch is in bytes: 320 words of 4 bytes make 1280.
    SDL_UpdateTexture(source_, nullptr, coloured_.pixels.data(),
                      frame_.width * int(sizeof(coloured_.pixels[0])));
}

// Keeps one enlarged copy and makes it anew only when its size changes. After a failure it returns
// null, and the next call tries again.
SDL_Texture* Presenter::sharp_texture(int w, int h) {
    if (sharp_ != nullptr && sharp_w_ == w && sharp_h_ == h) {
        return sharp_;
    }
    if (sharp_ != nullptr) {
        SDL_DestroyTexture(sharp_);
    }
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (sharp_ != nullptr) {
        // This copy is the one stretched to the picture, so the blending is set here while the
        // source stays at nearest.
        SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    }
    sharp_w_ = w;
    sharp_h_ = h;
    return sharp_;
}

void Presenter::redraw() {
    if (renderer_ != nullptr) {
        draw_with_renderer();
    } else {
        // The reason for redrawing is unknown here, so the whole surface is taken as lost.
        draw_on_surface(true);
    }
}

// Sharp: pixels are first enlarged by whole numbers; only the last step to the picture blends
// neighbouring pixels, and only where the size is not a whole multiple. Integer and nearest copy
// the frame by nearest pixels.
void Presenter::draw_with_renderer() {
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Before the first frame there is only the black just cleared.
    if (source_ != nullptr) {
        const pc::Rect picture =
            fitted_picture(out_w, out_h, source_w_, source_h_, scaling_, aspect_);
        const SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
        // With factors of 3 both ways a 320 x 200 frame becomes 960 x 600. A 960 x 600 picture
        // then needs no blending, while one of 960 x 720 takes the blended second step.
        const int sharp_w = source_w_ * pc::whole_scale(picture.w, source_w_);
        const int sharp_h = source_h_ * pc::whole_scale(picture.h, source_h_);
        const bool whole = !blends(scaling_) || (sharp_w == picture.w && sharp_h == picture.h);
        // A sharp copy enlarged by one both ways would equal the frame: blending straight from the
        // frame gives the same picture and saves a pass.
        const bool blend_source = !whole && sharp_w == source_w_ && sharp_h == source_h_;
        SDL_SetTextureScaleMode(source_, blend_source ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_Texture* sharp = nullptr;
        if (!whole && !blend_source && SDL_RenderTargetSupported(renderer_)) {
            sharp = sharp_texture(sharp_w, sharp_h);
        }
        // The frame is enlarged into the texture first, and the target must go back to the window
        // before the second copy. Where no target can be had, the frame is copied straight to the
        // picture by nearest pixels.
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

// Lets the scaler draw the frame and sends only the rows it reports as changed to the window. With
// a surface of another layout it draws into window_pixels_, and those rows are converted across.
void Presenter::draw_on_surface(bool whole_window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    // 0xRRGGBB words are this layout as they stand: the scaler then draws straight into it.
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 &&
                        surface->pitch % int(sizeof(std::uint32_t)) == 0;
    if (whole_window || surface->w != window_w_ || surface->h != window_h_) {
        // A new surface, or one the host may have lost: drawn afresh.
        window_w_ = surface->w;
        window_h_ = surface->h;
        window_pixels_.assign(direct ? 0 : std::size_t(window_w_) * std::size_t(window_h_), 0);
        // The scaler skips rows it believes are already drawn, so its memory must go together with
        // the old pixels.
        scaler_.forget();
        whole_window = true;
    }
    if (whole_window && frame_.indices.empty()) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    std::uint32_t* pixels =
        direct ? static_cast<std::uint32_t*>(surface->pixels) : window_pixels_.data();
    const int pitch_pixels = direct ? surface->pitch / int(sizeof(std::uint32_t)) : window_w_;
    const std::vector<pc::RowSpan>& changed =
        scaler_.draw(frame_, pixels, pitch_pixels, window_w_, window_h_);
    std::vector<SDL_Rect> rects;
    for (const pc::RowSpan& span : changed) {
        // Only the changed rows are converted. Each side steps by its own row length: the buffer
        // by the window's width, the surface by its pitch, which may be padded.
        if (!direct) {
            SDL_ConvertPixels(window_w_, span.count, SDL_PIXELFORMAT_RGB888,
                              pixels + std::size_t(span.first) * std::size_t(window_w_),
                              window_w_ * int(sizeof(std::uint32_t)), surface->format->format,
                              static_cast<std::uint8_t*>(surface->pixels) +
                                  std::size_t(span.first) * std::size_t(surface->pitch),
                              surface->pitch);
        }
        rects.push_back({0, span.first, window_w_, span.count});
    }
    // When no row changed and nothing was lost, the window is not updated at all.
    if (whole_window) {
        SDL_UpdateWindowSurface(window_);
    } else if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    }
}

void Presenter::set_scaling(Scaling scaling, Aspect aspect) {
    scaling_ = scaling;
    aspect_ = aspect;
    scaler_.place({.rect =
                       [scaling, aspect](int window_w, int window_h, int frame_w, int frame_h) {
                           return fitted_picture(window_w, window_h, frame_w, frame_h, scaling,
                                                 aspect);
                       },
                   .blend = blends(scaling)});
    // Null only while open() is still setting up.
    if (window_ != nullptr) {
        redraw();
    }
}

bool Presenter::full_screen() const {
    // SDL's desktop full screen value includes the plain full screen bit, so either kind counts.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

WindowSize Presenter::window_size() const {
    WindowSize size;
    // In SDL's window units, as SDL_CreateWindow takes them; on a high-density display the drawn
    // pixels can be more.
    SDL_GetWindowSize(window_, &size.width, &size.height);
    return size;
}

void Presenter::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw();
}

} // namespace sdl
