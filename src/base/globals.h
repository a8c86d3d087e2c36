// The program-wide flags and the display profile, shared by every part of the game.
#pragma once

#include <cstdint>

#include "platform/graphics.h"

// Values of adapter: automatic until start-up chooses one of the other two.
constexpr std::int16_t ADAPTER_AUTOMATIC = -1;
constexpr std::int16_t ADAPTER_EGA = 0;
constexpr std::int16_t ADAPTER_CGA = 1;

// A box in screen pixels, edges included.
struct ScreenBox {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};

// What differs between the adapters: the graphics mode and the layout of the game screen.
struct DisplayProfile {
    std::int16_t graph_driver;
    std::int16_t graph_mode;
    std::int16_t board_rows;
    std::int16_t cell_height;
    std::int16_t board_top;
    std::int16_t text_line_pitch;
    std::int16_t status_bar_colour;
    std::int16_t status_label_colour;
    std::int16_t background_colour; // of the game screen, back after hunger mode
    ScreenBox board_box;            // EGA fills it with the board's red, CGA outlines it
    ScreenBox banner_box;           // the "GAME OVER!" banner
    std::int16_t banner_top_flag;   // bar3d's top argument for it
    std::int16_t banner_text_y;
    std::int16_t banner_text_colour;
    float y_divisor; // y coordinates given for the 350-line screen are divided by it, truncated
};

constexpr DisplayProfile EGA_PROFILE{
    .graph_driver = EGA,
    .graph_mode = EGAHI,
    .board_rows = 18,
    .cell_height = 17,
    .board_top = 21,
    .text_line_pitch = 10,
    .status_bar_colour = 14,
    .status_label_colour = 4,
    .background_colour = 0,
    .board_box = {.left = 0, .top = 9, .right = 649, .bottom = 349},
    .banner_box = {.left = 256, .top = 150, .right = 368, .bottom = 180},
    .banner_top_flag = 2,
    .banner_text_y = 160,
    .banner_text_colour = 14,
    .y_divisor = 1.0f,
};
constexpr DisplayProfile CGA_PROFILE{
    .graph_driver = CGA,
    .graph_mode = CGAHI,
    .board_rows = 14,
    .cell_height = 12,
    .board_top = 10,
    .text_line_pitch = 12,
    .status_bar_colour = 0,
    .status_label_colour = 5,
    .background_colour = 1,
    .board_box = {.left = 8, .top = 9, .right = 630, .bottom = 178},
    .banner_box = {.left = 256, .top = 72, .right = 368, .bottom = 103},
    .banner_top_flag = 4,
    .banner_text_y = 84,
    // The banner's text keeps colour 1, which the status line's values leave set.
    .banner_text_colour = 1,
    .y_divisor = 1.75f,
};

// The program-wide flags and the profile as at power-on; a fresh run assigns ProgramFlags{}.
struct ProgramFlags {
    std::int16_t adapter = ADAPTER_AUTOMATIC; // after start-up ADAPTER_EGA or ADAPTER_CGA
    std::int16_t sound_on = 1;                // 0: silent
    std::int16_t keyboard_mode = 1;           // 1 keyboard steers, 0 joystick
    std::int16_t quit_requested = 0;          // set by the menu's exit line
    std::int16_t idle_counter = 0; // polls of menu, calibration and title; seeds each game
    std::int16_t menu_choice = 1;  // highlighted menu line 1..7
    DisplayProfile profile = EGA_PROFILE;
};
inline ProgramFlags program_flags;

// The game's names for them.
inline std::int16_t& adapter = program_flags.adapter;
inline std::int16_t& sound_on = program_flags.sound_on;
inline std::int16_t& keyboard_mode = program_flags.keyboard_mode;
inline std::int16_t& quit_requested = program_flags.quit_requested;
inline std::int16_t& idle_counter = program_flags.idle_counter;
inline std::int16_t& menu_choice = program_flags.menu_choice;
inline DisplayProfile& profile = program_flags.profile;

// Whether start-up chose the CGA.
inline bool on_cga() {
    return adapter == ADAPTER_CGA;
}

// A y coordinate of the 350-line screen on the present adapter.
inline int profile_y(int ega_y) {
    return int(float(ega_y) / profile.y_divisor);
}
