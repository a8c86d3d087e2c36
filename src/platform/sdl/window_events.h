// What the window does with the host's events: the program's keys and pads go to it; the
// window's own keys (full screen, screenshot, sound, scaling), its focus and its size change the
// window and its settings, which are written back as they change.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/host_keyboard.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/capture_room.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_settings.h"

namespace sdl {

// The steps of F7 and F8, in percent.
constexpr int VOLUME_STEP_PERCENT = 10;

// The sound's gain for these settings: 0 muted or away, else the volume as a share of one.
float sound_gain(const WindowSettings& settings, bool away);
// The volume one step down (down) or up from volume_percent, within 0 to VOLUME_MAX_PERCENT.
int stepped_volume(int volume_percent, bool down);
// The scaling after scaling in F10's cycle: sharp, integer, nearest, sharp again.
Scaling next_scaling(Scaling scaling);

class WindowEvents {
  public:
    struct Parts {
        Presenter& presenter;
        CaptureRoom& room;
        pc::HostKeyboard& keys;
        Gamepad& pad;
        SdlBackend& backend;
        AudioOutput* audio; // none without a sound device
        SettingsFile& settings;
        bool recording;
        bool replaying; // the player's keys are ignored, but for Esc, which ends the replay
    };
    // Applies the settings' sound to the audio output.
    explicit WindowEvents(Parts parts);

    void handle(const SDL_Event& event);
    // Between the looks at the events: a resize's size is written once the resizing has rested,
    // and the title is put right.
    void look();
    // At the end: what is left to write is written.
    void finish();

  private:
    bool window_key(const SDL_KeyboardEvent& key);
    void window_event(const SDL_WindowEvent& event);
    void change(const WindowSettings& settings);
    void apply_sound();
    void update_away();

    Parts parts_;
    bool had_focus_ = false;
    bool focused_ = false;
    bool minimised_ = false;
    bool away_ = false;
    std::uint64_t resized_at_ms_ = 0; // when the latest size not yet written came; 0 for none
};

} // namespace sdl
