// The simulator's side of self-contained recordings: the header it writes for --record, and the
// scratch folder a replay of such a recording runs in, so that the player's files stay as they
// were.
#pragma once

#include <string>
#include <vector>

#include "platform/recording_start.h"

namespace sim {

// The header of a recording made here now: the version, the words and the starting files of the
// current folder.
std::vector<std::string> recording_header(const std::vector<std::string>& words);

// While it lives, the current folder is a new temporary folder holding the recording's starting
// files and (as links) the shape files of the folder it was made in; at its end, screenshots the
// replay took (kelvox-*.png) move to that folder and the temporary one is removed.
class ScratchFolder {
  public:
    // Throws std::runtime_error when the folder cannot be made.
    explicit ScratchFolder(const pc::RecordingStart& start);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

  private:
    std::string home_;
    std::string scratch_;
};

// path as seen from the current folder now, so that it stays valid after a change of folder.
std::string absolute_path(const std::string& path);

} // namespace sim
