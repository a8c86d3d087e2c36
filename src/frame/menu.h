// The Functions Menu and the shared wait for a key or the first button.
#pragma once

// One pass: redraw, poll until a choice, carry it out.
void run_menu_pass();
// About a second, then the first key's first code or 1 for the first button.
int wait_for_key_or_button();
// What the last wait_for_key_or_button returned; after the closing screen, the exit status.
inline int last_wait_result = 0;
