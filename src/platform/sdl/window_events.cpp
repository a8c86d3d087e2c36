/*
 * Takes each SDL event and either passes it to the program's keyboard or pad, or acts on it as the
 * window. The window's own keys edit a copy of the stored settings, which change() stores and
 * saves before the sound is set from them. Focus and minimising are folded into one away state,
 * which pauses the picture and silences the sound together. A resize is only stamped with its
 * time; look(), called between events, has finish() save the size once it has rested.
 */
#include "platform/sdl/window_events.h"

#include <algorithm>

#include "platform/failure_report.h"
#include "platform/sdl/keyboard_events.h"

namespace sdl {
namespace {

// A resize's size is written once no other came for this long: a drag sends many.
constexpr std::uint64_t RESIZE_REST_MS = 500;

const char* scaling_name(Scaling scaling) {
    switch (scaling) {
    case Scaling::sharp:
        return "sharp";
    case Scaling::integer:
        return "integer";
    case Scaling::nearest:
        return "nearest";
    }
    return "sharp";
}

} // namespace

float sound_gain(const WindowSettings& settings, bool away) {
    if (settings.mute || away) {
        return 0.0f;
    }
    // Both sides become floats first, as an integer division would give 0 for every volume below
    // 100; 70 gives 0.7.
    return float(settings.volume_percent) / float(VOLUME_MAX_PERCENT);
}

int stepped_volume(int volume_percent, bool down) {
    const int step = down ? -VOLUME_STEP_PERCENT : VOLUME_STEP_PERCENT;
    // A volume from the file need not lie on a step: 95 goes up to 100, and 5 goes down to 0.
    return std::clamp(volume_percent + step, 0, VOLUME_MAX_PERCENT);
}

Scaling next_scaling(Scaling scaling) {
    switch (scaling) {
    case Scaling::sharp:
        return Scaling::integer;
    case Scaling::integer:
        return Scaling::nearest;
    case Scaling::nearest:
        return Scaling::sharp;
    }
    return Scaling::sharp;
}

WindowEvents::WindowEvents(Parts parts) : parts_(parts) {
    apply_sound();
}

void WindowEvents::apply_sound() {
    if (parts_.audio != nullptr) {
        parts_.audio->set_gain(sound_gain(parts_.settings.values(), away_));
    }
}

void WindowEvents::change(const WindowSettings& settings) {
    // Equal settings come back without a write, so window_key() can call this after a screenshot
    // too.
    if (const auto failure = parts_.settings.change(settings)) {
        pc::report_failure(*failure);
    }
}

// Away once the window had the focus and lost it, or while minimised.
void WindowEvents::update_away() {
    // focused_ starts out false, so without had_focus_ a window event that comes before the first
    // focus would pause the program at once.
    const bool away =
        parts_.settings.values().pause_when_away && (minimised_ || (had_focus_ && !focused_));
    if (away == away_) {
        return;
    }
    away_ = away;
    parts_.backend.set_away(away);
    parts_.presenter.set_paused(away);
    apply_sound();
    parts_.presenter.show_title(SDL_GetTicks64());
}

// Alt+Enter and F11 toggle full screen, F12 takes a screenshot, F7 and F8 turn the volume down
// and up, F9 mutes, F10 changes the scaling; the program never sees them. While recording, the
// screenshot is the program's, taken at its next look at input.
bool WindowEvents::window_key(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    const bool full_screen_key =
        (enter && (key.keysym.mod & KMOD_ALT) != 0) || code == SDL_SCANCODE_F11;
    if (!full_screen_key && code != SDL_SCANCODE_F12 && code != SDL_SCANCODE_F7 &&
        code != SDL_SCANCODE_F8 && code != SDL_SCANCODE_F9 && code != SDL_SCANCODE_F10) {
        return false;
    }
    // A held key must not flip a toggle back and forth, so its repeats are swallowed; only the
    // volume keys go on stepping.
    if (key.repeat != 0 && code != SDL_SCANCODE_F7 && code != SDL_SCANCODE_F8) {
        return true;
    }
    WindowSettings settings = parts_.settings.values();
    std::string note;
    if (full_screen_key) {
        parts_.presenter.toggle_fullscreen();
        // Asked of the presenter after the toggle, so the setting holds the state it reports and
        // not a guess.
        settings.full_screen = parts_.presenter.full_screen();
    } else if (code == SDL_SCANCODE_F12 && parts_.recording) {
        parts_.backend.request_shot();
    } else if (code == SDL_SCANCODE_F12) {
        const std::string name = parts_.room.window_shot(parts_.presenter.shown());
        note = name.empty() ? "" : "Screenshot " + name + " saved";
    } else if (code == SDL_SCANCODE_F9) {
        settings.mute = !settings.mute;
        note = settings.mute ? "Muted" : "Volume " + std::to_string(settings.volume_percent) + "%";
    } else if (code == SDL_SCANCODE_F10) {
        settings.scaling = next_scaling(settings.scaling);
        parts_.presenter.set_scaling(settings.scaling, settings.aspect);
        note = std::string("Scaling ") + scaling_name(settings.scaling);
    } else {
        settings.volume_percent = stepped_volume(settings.volume_percent, code == SDL_SCANCODE_F7);
        // A volume key ends the mute, or the note would show a loudness that is not heard.
        settings.mute = false;
        note = "Volume " + std::to_string(settings.volume_percent) + "%";
    }
    // The order matters: apply_sound() takes its gain from the stored settings, which change() has
    // just replaced.
    change(settings);
    apply_sound();
    if (!note.empty()) {
        parts_.presenter.note(note, SDL_GetTicks64());
        parts_.presenter.show_title(SDL_GetTicks64());
    }
    return true;
}

void WindowEvents::window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        had_focus_ = true;
        focused_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        if (!parts_.replaying) {
            parts_.keys.focus_lost();
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        minimised_ = false;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!parts_.presenter.full_screen()) {
            // 0 means no size is pending, so a tick count of 0 is stored as 1. Each new size moves
            // the stamp on; in full screen it is left alone, so the screen's size is not saved as
            // the window's.
            resized_at_ms_ = std::max<std::uint64_t>(1, SDL_GetTicks64());
        }
        parts_.presenter.redraw();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        parts_.presenter.redraw();
        break;
    default:
        break;
    }
    update_away();
}

void WindowEvents::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        parts_.backend.request_close();
        break;
    case SDL_WINDOWEVENT:
        window_event(event.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
        parts_.presenter.redraw();
        break;
    case SDL_KEYDOWN:
        if (window_key(event.key)) {
            break;
        }
        if (!parts_.replaying) {
            key_down(parts_.keys, event.key);
        } else if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            parts_.backend.request_close();
        }
        break;
    case SDL_KEYUP:
        if (!parts_.replaying) {
            key_up(parts_.keys, event.key);
        }
        break;
    case SDL_TEXTINPUT:
        if (!parts_.replaying) {
            parts_.keys.text(event.text.text);
        }
        break;
    default:
        parts_.pad.handle(event);
        break;
    }
}

void WindowEvents::look() {
    const std::uint64_t now_ms = SDL_GetTicks64();
    // With stamps at 1000 and 1300 ms the size is saved by the first look from 1800 ms on.
    if (resized_at_ms_ != 0 && now_ms - resized_at_ms_ >= RESIZE_REST_MS) {
        finish();
    }
    parts_.presenter.show_title(now_ms);
}

void WindowEvents::finish() {
    if (resized_at_ms_ == 0) {
        return;
    }
    // Cleared before the full-screen test, so a size still pending when the window goes full
    // screen is dropped, not tried again at each look.
    resized_at_ms_ = 0;
    WindowSettings settings = parts_.settings.values();
    if (!parts_.presenter.full_screen()) {
        settings.window_size = parts_.presenter.window_size();
        change(settings);
    }
}

} // namespace sdl
