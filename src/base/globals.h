// The program-wide flags and the display profile, shared by every part of the game.
#pragma once

#include <cstdint>

#include "platform/graphics.h"

// Values of adapter once it is chosen.
constexpr std::int16_t ADAPTER_EGA = 0;
constexpr std::int16_t ADAPTER_CGA = 1;

inline std::int16_t adapter = -1;       // -1 automatic; after start-up 0 EGA, 1 CGA
inline std::int16_t sound_on = 1;       // 0: silent
inline std::int16_t keyboard_mode = 1;  // 1 keyboard steers, 0 joystick
inline std::int16_t quit_requested = 0; // set by the menu's exit line
inline std::int16_t idle_counter = 0;   // polls of menu, calibration and title; seeds each game
inline std::int16_t menu_choice = 1;    // highlighted menu line 1..7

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
    EGA, EGAHI, 18, 17, 21, 10, 14, 4, 0, {0, 9, 649, 349}, {256, 150, 368, 180}, 2, 160, 14, 1.0f};
// The banner's text keeps colour 1, which the status line's values leave set.
constexpr DisplayProfile CGA_PROFILE{
    CGA, CGAHI, 14, 12, 10, 12, 0, 5, 1, {8, 9, 630, 178}, {256, 72, 368, 103}, 4, 84, 1, 1.75f};

inline DisplayProfile profile = EGA_PROFILE;

// A y coordinate of the 350-line screen on the present adapter.
inline int profile_y(int ega_y) {
    return int(float(ega_y) / profile.y_divisor);
}

// Every flag back to its power-on value, for a fresh run in the same process.
void reset_program_flags();
