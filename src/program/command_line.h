// The program's command line, written once: the words it reads and the options it answers, each
// with its help and its effect. The parser, the usage, --help and the test of the manual page and
// README read these tables; kelvox_command_line (platform/process.h) answers the options.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals.h"
#include "platform/host_option.h"

// A word of the game's own, taken in any case: it sets flag to value. Words that set the same
// flag stand together and exclude each other; where they contradict, the first counts.
struct CommandWord {
    std::string_view name; // in capitals
    std::string_view help; // one line of at most 64 columns
    std::int16_t ProgramFlags::*flag;
    std::int16_t value;
};

inline constexpr CommandWord COMMAND_WORDS[] = {
    {"EGA", "play on the EGA's 16 colours (the default when both are there)",
     &ProgramFlags::adapter, ADAPTER_EGA},
    {"CGA", "play on the CGA's two colours", &ProgramFlags::adapter, ADAPTER_CGA},
    {"QUIET", "play without sound", &ProgramFlags::sound_on, 0},
};

// An option the program answers on standard output before the PC starts, ending at once.
struct AnsweredOption {
    std::string_view name; // as typed: "--help"
    std::string_view help; // one line of at most 64 columns
    // Writes the answer; backend_options are the backend's, for the usage and the help.
    void (*answer)(std::span<const pc::HostOption> backend_options);
};

// --help and --version, in the order the usage and the help show them.
std::span<const AnsweredOption> answered_options();

// Applies the command words to program_flags, last to first; other words are left alone.
void read_command_words(const std::vector<std::string>& words);
