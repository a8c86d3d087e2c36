// The program's entry: command line, adapter choice, loading, title, menu loop, closing screen.
#pragma once

#include <string>
#include <vector>

// Runs the whole program on the installed backend with these command-line words (the program's
// own name not among them); returns the exit status.
int kelvox_main(const std::vector<std::string>& words);

// Reads the command words, last to first: "QUIET", "EGA", "CGA", in any case.
void read_command_words(const std::vector<std::string>& words);

// Screen to graphics mode and back to the start-up text mode, then the library closed.
void shut_graphics();
// Hardware text cursor off through the video BIOS.
void hide_text_cursor();
