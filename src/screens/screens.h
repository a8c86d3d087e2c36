// The presentation screens started from the menu and at start and end.
#pragma once

// The instructions' pages, each until a key or the button.
void show_instructions();
// The page of the keys, until a key or the button.
void show_keyboard_page();
// The animated title, to the key that ends its last, flickering wait.
void play_title_sequence();
// Returns what answered its wait: the program's exit status.
int show_closing_screen();
