/*
 * Puts the emulated PC's services back to their starting state by calling each one's own reset in
 * turn, clock first, text screen last.
 */
#include "platform/power_on.h"

#include "platform/clock.h"
#include "platform/gameport.h"
#include "platform/graphics.h"
#include "platform/input_watch.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"

namespace pc {

void power_on() {
    reset_clock();
    reset_input_looks();
    reset_keyboard();
    reset_speaker();
    reset_gameport();
    reset_graphics();
    reset_text_screen();
}

} // namespace pc
