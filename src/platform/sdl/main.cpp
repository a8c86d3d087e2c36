// kelvox: the program on its own thread; this thread handles the window and presents pictures.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/failure_report.h"
#include "platform/host_keyboard.h"
#include "platform/input_recorder.h"
#include "platform/process.h"
#include "platform/recording_replay.h"
#include "platform/recording_start.h"
#include "platform/scratch_folder.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/capture_room.h"
#include "platform/sdl/frame_mailbox.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/host_input.h"
#include "platform/sdl/keyboard_events.h"
#include "platform/sdl/outside_ends.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/session_options.h"
#include "platform/sdl/window_sleep.h"

namespace {

// The session's options and, for a replay, its recording; false after one line on standard
// error.
bool start_session(int argc, char** argv, sdl::SessionOptions& options,
                   std::unique_ptr<pc::RecordingReplay>& replay, pc::RecordingStart& start) {
    if (const auto error = sdl::read_session_options({argv + 1, argv + argc}, options)) {
        std::fprintf(stderr, "kelvox: %s\n", error->c_str());
        return false;
    }
    if (options.replay_path.empty()) {
        return true;
    }
    std::ifstream in(options.replay_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kelvox: cannot read the recording %s\n", options.replay_path.c_str());
        return false;
    }
    try {
        replay = std::make_unique<pc::RecordingReplay>(pc::parse_script(in), pc::EXIT_USAGE);
        // The header is read again on its own: the script was streamed past it.
        std::ifstream header(options.replay_path, std::ios::binary);
        start = pc::read_recording_start(
            pc::read_leading_comments(header, pc::RECORDING_HEADER_MAX_BYTES));
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kelvox: %s: %s\n", options.replay_path.c_str(), error.what());
        return false;
    }
    return true;
}

// A self-contained recording replays on its own starting files and words: the game, started in
// a scratch folder without a shape file, keeps its files in $XDG_DATA_HOME/kelvox there.
bool enter_scratch_folder(const pc::RecordingStart& start, sdl::SessionOptions& options,
                          std::optional<pc::ScratchFolder>& scratch) {
    if (!start.self_contained()) {
        return true;
    }
    try {
        scratch.emplace(start, "kelvox", std::vector<std::string>{});
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kelvox: %s\n", error.what());
        return false;
    }
    setenv("XDG_DATA_HOME", scratch->path().c_str(), 1);
    if (options.words.empty()) {
        options.words = start.words;
    }
    return true;
}

bool named(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value != nullptr && *value != '\0';
}

// Left to itself SDL settles for its invisible offscreen video when no display answers, and its
// Wayland probe prints to the terminal even without a compositor: only the displays named in
// the environment are tried, unless the user chose a driver by SDL_VIDEODRIVER (the tests do).
bool open_real_video() {
    if (!named("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (named("DISPLAY")) {
            drivers = "x11";
        }
        if (named("WAYLAND_DISPLAY")) {
            drivers += drivers.empty() ? "wayland" : ",wayland";
        }
        if (drivers.empty()) {
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// One line naming the display that could not be opened, or saying that none was named.
void report_no_display() {
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
        std::fputs(
            "kelvox: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n",
            stderr);
        return;
    }
    std::string displays;
    if (named("DISPLAY")) {
        displays = std::string("X display ") + SDL_getenv("DISPLAY");
    }
    if (named("WAYLAND_DISPLAY")) {
        displays += (displays.empty() ? "" : " or ") + std::string("Wayland display ") +
                    SDL_getenv("WAYLAND_DISPLAY");
    }
    std::fprintf(stderr, "kelvox: cannot open a window on %s\n", displays.c_str());
}

struct Window {
    sdl::Presenter& presenter;
    sdl::CaptureRoom& room;
    pc::HostKeyboard& keys;
    sdl::Gamepad& pad;
    sdl::SdlBackend& backend;
    bool recording;
    bool replaying; // the player's keys are ignored, but for Esc, which ends the replay
};

// Alt+Enter and F11 toggle full screen, F12 takes a screenshot; the program never sees them.
// While recording, the screenshot is the program's, taken at its next look at input.
bool window_key(const SDL_KeyboardEvent& key, Window& window, bool recording) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if ((enter && (key.keysym.mod & KMOD_ALT) != 0) || code == SDL_SCANCODE_F11) {
        if (key.repeat == 0) {
            window.presenter.toggle_fullscreen();
        }
        return true;
    }
    if (code == SDL_SCANCODE_F12) {
        if (key.repeat == 0 && recording) {
            window.backend.request_shot();
        } else if (key.repeat == 0) {
            window.room.window_shot(window.presenter.shown());
        }
        return true;
    }
    return false;
}

void handle_replay_key(const SDL_KeyboardEvent& key, Window& window) {
    if (!window_key(key, window, false) && key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        window.backend.request_close();
    }
}

void handle(const SDL_Event& event, Window& window) {
    switch (event.type) {
    case SDL_QUIT:
        window.backend.request_close();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !window.replaying) {
            window.keys.focus_lost();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            window.presenter.redraw();
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
        window.presenter.redraw();
        break;
    case SDL_KEYDOWN:
        if (window.replaying) {
            handle_replay_key(event.key, window);
        } else if (!window_key(event.key, window, window.recording)) {
            sdl::key_down(window.keys, event.key);
        }
        break;
    case SDL_KEYUP:
        if (!window.replaying) {
            sdl::key_up(window.keys, event.key);
        }
        break;
    case SDL_TEXTINPUT:
        if (!window.replaying) {
            window.keys.text(event.text.text);
        }
        break;
    default:
        window.pad.handle(event);
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    sdl::SessionOptions session;
    std::unique_ptr<pc::RecordingReplay> replay;
    pc::RecordingStart start;
    std::optional<pc::ScratchFolder> scratch;
    if (!start_session(argc, argv, session, replay, start) ||
        !enter_scratch_folder(start, session, scratch)) {
        return pc::EXIT_USAGE;
    }
    const std::vector<std::string>& words = session.words;
    if (const std::optional<int> answered =
            kelvox_command_line(words, sdl::SHOWN_SESSION_OPTIONS)) {
        return *answered;
    }
    pc::InputRecorder recorder;
    if (!session.record_path.empty()) {
        if (!recorder.open_self_contained(session.record_path,
                                          sdl::recording_header(KELVOX_VERSION, session), words,
                                          kelvox_own_files())) {
            std::fprintf(stderr, "kelvox: %s\n", recorder.why().c_str());
            return pc::EXIT_USAGE;
        }
        pc::watch_input(&recorder);
    }
    SDL_Init(SDL_INIT_EVENTS);
    int status = pc::EXIT_NO_DEVICE;
    if (!open_real_video()) {
        report_no_display();
        SDL_Quit();
        return status;
    }
    {
        sdl::Presenter presenter;
        const bool window_open = presenter.open();
        if (!window_open) {
            report_no_display();
        } else {
            sdl::HostInputQueue input;
            sdl::AudioOutput audio;
            const bool sound = audio.open();
            if (!sound) {
                pc::report_failure(std::string("no audio device: ") + SDL_GetError());
            }
            sdl::FrameMailbox frames;
            // The program's thread wakes the window's from the host's event wait by this event.
            const Uint32 wake_type = SDL_RegisterEvents(1);
            const bool wake_registered = wake_type != Uint32(-1);
            if (wake_registered) {
                frames.wake_with([wake_type] {
                    SDL_Event wake{};
                    wake.type = wake_type;
                    SDL_PushEvent(&wake);
                });
            }
            pc::InputSource& source = replay ? static_cast<pc::InputSource&>(*replay) : input;
            sdl::SdlBackend backend(source, sound ? &audio : nullptr, &frames);
            input.wake_with([&backend] { backend.input_arrived(); });
            sdl::CaptureRoom room;
            backend.record_shots_into(session.record_path.empty() ? nullptr : &recorder, &room);
            pc::install_backend(&backend);
            sdl::Gamepad pad(input);
            if (!replay) {
                pad.start();
            }
            pc::HostKeyboard keys(input, sdl::host_locks);
            SDL_StartTextInput();
            std::atomic<int> program_status = 0;
            sdl::OutsideEnds outside_ends(backend);
            std::thread program([&] {
                program_status = kelvox_main(words);
                outside_ends.program_ended();
                frames.close();
            });
            Window window{presenter,        room, keys, pad, backend, !session.record_path.empty(),
                          replay != nullptr};
            pc::IndexedFrame frame;
            bool going = true;
            while (going) {
                SDL_Event event;
                while (SDL_PollEvent(&event) != 0) {
                    handle(event, window);
                }
                outside_ends.look();
                if (frames.take(frame)) {
                    presenter.show(frame);
                }
                const bool joysticks =
                    SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0;
                const sdl::WindowSleep sleep = sdl::window_sleep(joysticks, wake_registered);
                if (!sleep.in_event_wait) {
                    going = frames.wait_for(sleep.longest);
                } else {
                    if (SDL_WaitEventTimeout(&event, int(sleep.longest.count())) != 0) {
                        handle(event, window);
                    }
                    going = frames.open();
                }
            }
            program.join();
            status = program_status;
            pc::install_backend(nullptr);
        }
    }
    pc::watch_input(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return status;
}
