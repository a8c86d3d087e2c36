// The presentation screens started from the menu and at start and end.
#pragma once

void show_instructions();
void show_keyboard_page();
void play_title_sequence();
// Returns what answered its wait: the program's exit status.
int show_closing_screen();
