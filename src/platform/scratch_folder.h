// The scratch folder a replay of a self-contained recording runs in, so that the player's files
// stay as they were.
#pragma once

#include <string>
#include <vector>

#include "platform/recording_start.h"

namespace pc {

// While it lives, the current folder is a new temporary folder ($TMPDIR, else /tmp) holding the
// recording's starting files in its subfolder files_dir ("" for itself) and a link to each of
// links (files of the folder it was made in, by name); at its end, screenshots the replay took
// (kelvox-*.png) are copied to that folder and the temporary one is removed.
class ScratchFolder {
  public:
    // Throws std::runtime_error when the folder cannot be made.
    ScratchFolder(const RecordingStart& start, const std::string& files_dir,
                  const std::vector<std::string>& links);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return scratch_; }

  private:
    std::string home_;
    std::string scratch_;
    std::string files_dir_;
};

// path as seen from the current folder now, so that it stays valid after a change of folder.
std::string absolute_path(const std::string& path);

} // namespace pc
