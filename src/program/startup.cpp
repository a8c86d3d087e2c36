#include "program/startup.h"

#include <cstdint>

#include "base/board.h"
#include "base/globals.h"
#include "base/screen_mode.h"
#include "files/calibration_file.h"
#include "files/shape_file.h"
#include "files/top_forty.h"
#include "input/waits.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/textscreen.h"
#include "program/menu.h"
#include "screens/screens.h"

namespace {

constexpr int EXIT_NO_ADAPTER = 1;
constexpr std::int16_t ADAPTER_AUTOMATIC = -1;
constexpr std::int16_t START_SAFELANE_COL = 22;

// Whole-word comparison, ignoring the case of ASCII letters only.
bool same_word(const std::string& word, const char* upper) {
    std::size_t i = 0;
    for (; upper[i] != '\0'; ++i) {
        if (i >= word.size())
            return false;
        char ch = word[i];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != upper[i])
            return false;
    }
    return i == word.size();
}

// Registers the driver and opens the library in mode; true on success.
bool open_graphics(std::int16_t driver, std::int16_t mode) {
    registerbgidriver(driver);
    graph_driver = driver;
    graph_mode = mode;
    int driver_number = driver;
    int mode_number = mode;
    initgraph(&driver_number, &mode_number, "");
    return graphresult() >= 0;
}

[[noreturn]] void no_adapter(const char* message) {
    dos::printf("%s\r\n", message);
    dos::exit(EXIT_NO_ADAPTER);
}

void choose_adapter() {
    if (adapter == ADAPTER_AUTOMATIC) {
        adapter = ADAPTER_EGA;
        if (open_graphics(EGA, EGAHI))
            return;
        adapter = ADAPTER_CGA;
        if (open_graphics(CGA, CGAHI))
            return;
        no_adapter("Neither CGA nor EGA detected");
    }
    if (adapter == ADAPTER_EGA) {
        if (!open_graphics(EGA, EGAHI))
            no_adapter("No EGA card detected");
        return;
    }
    if (!open_graphics(CGA, CGAHI))
        no_adapter("No CGA card detected");
}

void bind_shape_table() {
    for (int k = 0; k < SHAPE_COUNT; ++k)
        ShapeTable[k] = std::span<const std::uint8_t>(shape_buffers + k * SHAPE_BUFFER_BYTES,
                                                      SHAPE_BUFFER_BYTES);
}

} // namespace

void read_command_words(const std::vector<std::string>& words) {
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (same_word(*word, "QUIET"))
            sound_on = 0;
        else if (same_word(*word, "EGA"))
            adapter = ADAPTER_EGA;
        else if (same_word(*word, "CGA"))
            adapter = ADAPTER_CGA;
    }
}

int kelvox_main(const std::vector<std::string>& words) {
    try {
        read_command_words(words);
        choose_adapter();
        profile = adapter == ADAPTER_CGA ? CGA_PROFILE : EGA_PROFILE;
        game.safelane_col = START_SAFELANE_COL;
        bind_shape_table();
        load_shape_file();
        load_top_forty();
        load_joystick_calibration();
        play_title_sequence();
        do {
            run_menu_pass();
        } while (!quit_requested);
        shut_graphics();
        show_closing_screen();
        return last_wait_result;
    } catch (const pc::ProgramExit& exit) {
        return exit.status;
    }
}
