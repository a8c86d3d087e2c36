// The program's start: command line, adapter choice, loading, title, menu loop, closing screen.
// Its entry, kelvox_main, is declared in platform/process.h.
#include <cstdint>

#include "base/globals.h"
#include "base/screen_mode.h"
#include "files/calibration_file.h"
#include "files/shape_file.h"
#include "files/top_forty.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/textscreen.h"
#include "program/command_line.h"
#include "program/menu.h"
#include "screens/screens.h"

namespace {

// Registers the profile's driver and opens the library in its mode; true on success.
bool open_graphics(const DisplayProfile& tried) {
    // Set before the attempt and left set if it fails; the next attempt overwrites it.
    profile = tried;
    registerbgidriver(profile.graph_driver);
    // initgraph takes both numbers by address and may change them, so it gets copies and the
    // profile keeps its own.
    int driver_number = profile.graph_driver;
    int mode_number = profile.graph_mode;
    initgraph(&driver_number, &mode_number, "");
    return graphresult() >= 0;
}

[[noreturn]] void no_adapter(const char* message) {
    dos::printf("%s\r\n", message);
    dos::exit(pc::EXIT_NO_DEVICE);
}

void choose_adapter() {
    // The adapter is stored before each attempt, so after a success it names the card in use and
    // no longer ADAPTER_AUTOMATIC. A card asked for by name has no fallback.
    if (adapter == ADAPTER_AUTOMATIC) {
        adapter = ADAPTER_EGA;
        if (open_graphics(EGA_PROFILE))
            return;
        adapter = ADAPTER_CGA;
        if (open_graphics(CGA_PROFILE))
            return;
        no_adapter("Neither CGA nor EGA detected");
    }
    if (adapter == ADAPTER_EGA) {
        if (!open_graphics(EGA_PROFILE))
            no_adapter("No EGA card detected");
        return;
    }
    if (!open_graphics(CGA_PROFILE))
        no_adapter("No CGA card detected");
}

} // namespace

int kelvox_main(const std::vector<std::string>& words) {
    try {
        // The words come first because EGA and CGA set the adapter that choose_adapter reads.
        read_command_words(words);
        choose_adapter();
        load_shape_file();
        load_top_forty();
        load_joystick_calibration();
        play_title_sequence();
        // The menu returns here after each choice, a finished game included, until its exit line
        // sets quit_requested.
        do {
            run_menu_pass();
        } while (!quit_requested);
        shut_graphics();
        return show_closing_screen();
    } catch (const pc::ProgramExit& exit) {
        // A ProgramExit thrown at any step above ends up here, and its status becomes the
        // program's.
        return exit.status;
    }
}
