// The Functions Menu.
#pragma once

// One pass: redraw, poll until a choice, carry it out.
void run_menu_pass();
