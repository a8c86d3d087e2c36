// An option a backend reads from the host's command line before the program's own words, as the
// program's --help and usage show it.
#pragma once

#include <string_view>

namespace pc {

struct HostOption {
    std::string_view name;     // as typed: "--record"
    std::string_view argument; // the value that follows it ("FILE"); empty for none
    std::string_view help;     // its help, lines of at most 64 columns with '\n' between them
    // Goes with every other option, so the usage shows it in brackets of its own; the others
    // exclude each other and share one pair.
    bool apart = false;
};

} // namespace pc
