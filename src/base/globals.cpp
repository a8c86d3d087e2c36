/*
 * Puts the shared flags back to their power-on values, with the EGA profile.
 */
#include "base/globals.h"

void reset_program_flags() {
    adapter = -1;
    sound_on = 1;
    keyboard_mode = 1;
    quit_requested = 0;
    idle_counter = 0;
    menu_choice = 1;
    profile = EGA_PROFILE;
}
