#include "input/waits.h"

#include "input/steering.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

int wait_for_key_or_button() {
    // The key or button that opened the screen must not answer it.
    dos::sleep(1);
    for (;;) {
        if (kbhit())
            return getch();
        if (button_pressed(BUTTON_1))
            return 1;
    }
}
