// kelvox's own options, before the program's words: a session recorded, or a recording replayed.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_option.h"

namespace sdl {

struct SessionOptions {
    std::string record_path;          // --record FILE: every input event written to FILE
    std::string replay_path;          // --replay FILE: input from FILE instead of the player
    std::string config_path{};        // --config FILE: the window's settings in FILE
    std::vector<std::string> words{}; // the program's command-line words
};

// One of them: as --help shows it, and where its file goes. Each takes a file; those not shown
// apart exclude each other.
struct SessionOption {
    pc::HostOption shown;
    std::string SessionOptions::*path;
};

inline constexpr SessionOption SESSION_OPTIONS[] = {
    {{"--record", "FILE", "play, and write every input the game receives into FILE"},
     &SessionOptions::record_path},
    {{"--replay", "FILE",
      "show the recording FILE in the window (Esc ends it); kelvox-sim\n"
      "--script FILE -- WORDS replays it without a window"},
     &SessionOptions::replay_path},
    {{"--config", "FILE", "keep the window's settings in FILE instead of kelvox.cfg", true},
     &SessionOptions::config_path},
};

// What the program's usage and --help show of them, in their order.
inline constexpr std::array<pc::HostOption, std::size(SESSION_OPTIONS)> SHOWN_SESSION_OPTIONS = [] {
    std::array<pc::HostOption, std::size(SESSION_OPTIONS)> shown{};
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = SESSION_OPTIONS[i].shown;
    return shown;
}();

// Reads `[--record FILE | --replay FILE] [--config FILE] [WORD ...]`; the error's text when the
// options are faulty (no file, an option twice, or both --record and --replay).
std::optional<std::string> read_session_options(const std::vector<std::string>& args,
                                                SessionOptions& options);

// The header of a recording: the program and its version, the words, how to replay it.
std::vector<std::string> recording_header(const std::string& version,
                                          const SessionOptions& options);

} // namespace sdl
