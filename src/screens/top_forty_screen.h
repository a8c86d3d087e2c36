// The Top Forty on the text screen and the entry of a new name in it.
#pragma once

// Draws the table on the text screen; with with_prompt, adds the prompt and waits for a key or
// the button.
void show_top_forty(int with_prompt);
// The place of the game just ended, if it earned one: its name typed, the table saved.
void enter_top_forty();
// Lets the player type the name of the entry just drawn; returns on Enter.
void edit_top_name(int entry);
