// kelvox: the program on its own thread; this thread handles the window and presents pictures.
#include <SDL.h>
#include <unistd.h>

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
#include "platform/sdl/window_events.h"
#include "platform/sdl/window_settings.h"
#include "platform/sdl/window_sleep.h"

namespace {

// The session's options and, for a replay, its recording; false after one line on standard
// error.
bool start_session(int argc, char** argv, sdl::SessionOptions& options,
                   std::unique_ptr<pc::RecordingReplay>& replay, pc::RecordingStart& start) {
    // argv + 1 leaves out the program's own name, so the reader sees only what the user typed.
    if (const auto error = sdl::read_session_options({argv + 1, argv + argc}, options)) {
        std::fprintf(stderr, "kelvox: %s\n", error->c_str());
        return false;
    }
    // Without a replay the pointer stays null and start keeps its defaults; main later takes the
    // null pointer to mean live input.
    if (options.replay_path.empty()) {
        return true;
    }
    std::ifstream in(options.replay_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kelvox: cannot read the recording %s\n", options.replay_path.c_str());
        return false;
    }
    // Both the script and its header can refuse the recording by a std::runtime_error; either way
    // it becomes one line naming the file, and main exits with the usage status.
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
    // Any other recording replays in the folders the user already has, and scratch stays empty.
    if (!start.self_contained()) {
        return true;
    }
    try {
        scratch.emplace(start, "kelvox", std::vector<std::string>{});
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kelvox: %s\n", error.what());
        return false;
    }
    // Set while this is still the only thread of ours, since changing the environment is not safe
    // beside readers in other threads. The 1 replaces a value the user already has.
    setenv("XDG_DATA_HOME", scratch->path().c_str(), 1);
    // Words given on the command line win over the recorded ones.
    if (options.words.empty()) {
        options.words = start.words;
    }
    return true;
}

// A variable set to nothing counts as unset.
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
        // With both displays named the list is "x11,wayland", and SDL tries the names in that
        // order.
        if (named("WAYLAND_DISPLAY")) {
            drivers += drivers.empty() ? "wayland" : ",wayland";
        }
        // No display is named, so SDL is not asked at all; report_no_display makes the same test
        // to choose its message.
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
    // With DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0 this builds "X display :0 or Wayland display
    // wayland-0".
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

// The settings file, read: what it could not use is told.
sdl::SettingsFile load_settings(const std::string& config_option) {
    // The path is worked out through a lookup that tells an unset variable (nullopt) from one set
    // to an empty string, unlike named().
    sdl::SettingsFile settings(sdl::settings_path(
        config_option, [](const std::string& name) -> std::optional<std::string> {
            const char* value = SDL_getenv(name.c_str());
            return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }));
    for (const std::string& note : settings.load()) {
        pc::report_failure(note);
    }
    return settings;
}

} // namespace

// Runs in stages, each of which can end the program early: options and recording, words answered
// on the spot, the recorder, then video and the window. Only after these does the program get its
// own thread, while this one stays with SDL's window and events until that thread closes the frame
// mailbox.
int main(int argc, char** argv) {
    sdl::SessionOptions session;
    std::unique_ptr<pc::RecordingReplay> replay;
    pc::RecordingStart start;
    // Held here rather than in enter_scratch_folder, so that the object outlives the program's
    // thread.
    std::optional<pc::ScratchFolder> scratch;
    if (!start_session(argc, argv, session, replay, start) ||
        !enter_scratch_folder(start, session, scratch)) {
        return pc::EXIT_USAGE;
    }
    const std::vector<std::string>& words = session.words;
    // Words that are answered at once end here, before a recording is opened or a display is
    // needed.
    if (const std::optional<int> answered =
            kelvox_command_line(words, sdl::SHOWN_SESSION_OPTIONS)) {
        return *answered;
    }
    pc::InputRecorder recorder;
    // Opened before any input can arrive, so the recording starts with the session; a file that
    // cannot be opened stops the program instead of running it unrecorded.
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
    // Stands for both failures below, no video and no window; only a program that ran replaces it.
    int status = pc::EXIT_NO_DEVICE;
    if (!open_real_video()) {
        report_no_display();
        SDL_Quit();
        return status;
    }
    // Standard error that is no terminal is unlikely to be read, so failures are sent to the
    // window; this comes before the settings are loaded because their notes are failures too.
    if (isatty(STDERR_FILENO) == 0) {
        pc::failures_to_window();
    }
    sdl::SettingsFile settings = load_settings(session.config_path);
    {
        // The block ends before SDL is shut down below, so the window, its textures and the audio
        // are released while SDL still runs.
        sdl::Presenter presenter;
        const bool window_open = presenter.open(settings.values());
        if (!window_open) {
            report_no_display();
        } else {
            sdl::HostInputQueue input;
            sdl::AudioOutput audio;
            const bool sound = audio.open();
            // A missing audio device is told but does not stop the session: the backend and the
            // window events get a null pointer instead.
            if (!sound) {
                pc::report_failure(std::string("no audio device: ") + SDL_GetError());
            }
            sdl::FrameMailbox frames;
            // The program's thread wakes the window's from the host's event wait by this event.
            const Uint32 wake_type = SDL_RegisterEvents(1);
            // SDL returns the highest Uint32 when no event numbers are left. The mailbox then has
            // no way to interrupt SDL's event wait, which window_sleep is told.
            const bool wake_registered = wake_type != Uint32(-1);
            if (wake_registered) {
                frames.wake_with([wake_type] {
                    SDL_Event wake{};
                    wake.type = wake_type;
                    SDL_PushEvent(&wake);
                });
            }
            // A replay takes the live queue's place as the backend's source. The keyboard writes
            // to the queue in both cases, but the backend was not given it to read.
            pc::InputSource& source = replay ? static_cast<pc::InputSource&>(*replay) : input;
            sdl::SdlBackend backend(source, sound ? &audio : nullptr, &frames);
            input.wake_with([&backend] { backend.input_arrived(); });
            sdl::CaptureRoom room;
            backend.record_shots_into(session.record_path.empty() ? nullptr : &recorder, &room);
            // Installed before the program's thread starts and removed after it is joined, so the
            // thread finds the same backend for its whole run.
            pc::install_backend(&backend);
            sdl::Gamepad pad(input);
            // The pad is not started during a replay. The second argument tells whether the
            // settings name a mappings file themselves.
            if (!replay) {
                pad.start(sdl::gamepad_mappings_path(settings.values(), settings.path()),
                          !settings.values().gamepad_mappings.empty());
            }
            pc::HostKeyboard keys(input, sdl::host_locks);
            SDL_StartTextInput();
            std::atomic<int> program_status = 0;
            sdl::OutsideEnds outside_ends(backend);
            // The order matters: the status is stored first, then an exit waiting in OutsideEnds
            // is released, and closing the mailbox comes last because it ends the window's loop.
            std::thread program([&] {
                program_status = kelvox_main(words);
                outside_ends.program_ended();
                frames.close();
            });
            sdl::WindowEvents window({.presenter = presenter,
                                      .room = room,
                                      .keys = keys,
                                      .pad = pad,
                                      .backend = backend,
                                      .audio = sound ? &audio : nullptr,
                                      .settings = settings,
                                      .recording = !session.record_path.empty(),
                                      .replaying = replay != nullptr});
            pc::IndexedFrame frame;
            bool going = true;
            while (going) {
                SDL_Event event;
                // Everything queued is handled before the picture is taken, so a burst of events
                // costs one picture and not one each.
                while (SDL_PollEvent(&event) != 0) {
                    window.handle(event);
                }
                window.look();
                outside_ends.look();
                if (frames.take(frame)) {
                    presenter.show(frame);
                }
                const bool joysticks =
                    SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0;
                const sdl::WindowSleep sleep = sdl::window_sleep(joysticks, wake_registered);
                // Two ways to sleep: on the mailbox, which a new picture ends, or in SDL's event
                // wait, which host events and the wake event end.
                if (!sleep.in_event_wait) {
                    going = frames.wait_for(sleep.longest);
                } else {
                    // The wait has already taken this event off the queue, so it must be handled
                    // here or it is lost.
                    if (SDL_WaitEventTimeout(&event, int(sleep.longest.count())) != 0) {
                        window.handle(event);
                    }
                    going = frames.open();
                }
            }
            window.finish();
            // The thread uses frames, backend and outside_ends by reference, so it must be over
            // before the block destroys them; only then is its status final.
            program.join();
            status = program_status;
            pc::install_backend(nullptr);
        }
    }
    // The recorder is a local of main, so the watch ends before it goes.
    pc::watch_input(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return status;
}
