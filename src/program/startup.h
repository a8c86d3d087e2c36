// The program's start: command line, adapter choice, loading, title, menu loop, closing screen.
// Its entry, kelvox_main, is declared in platform/process.h.
#pragma once

#include <string>
#include <vector>

// Reads the command words, last to first: "QUIET", "EGA", "CGA", in any case.
void read_command_words(const std::vector<std::string>& words);
