// The presentation screens started from the menu and at start and end.
#pragma once

void show_instructions();
void show_keyboard_page();
void play_title_sequence();
void show_closing_screen();
