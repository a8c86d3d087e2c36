// The emulated PC's disk: the host's files in the current directory, read without blocking and
// replaced whole, so a crash or a kill at any moment leaves the old file or the new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// What a file operation came to: 0 when it worked, otherwise an errno value or NOT_A_FILE.
struct DiskResult {
    int error = 0;
    explicit operator bool() const { return error == 0; }
    bool missing() const;    // the file does not exist (ENOENT)
    std::string why() const; // "No space left on device"
};
// A name that exists but is no regular file: a FIFO, a device, a socket.
constexpr int NOT_A_FILE = -1;

// Reads at most max_bytes from the start of a regular file. Never waits on a FIFO or a device:
// such a name is refused as NOT_A_FILE, a directory as EISDIR.
DiskResult read_disk_file(const char* path, std::size_t max_bytes, std::string& bytes);

// Writes bytes as the whole new content of path. A symbolic link stays a link: its final target
// is replaced. The bytes go to a fresh temporary beside the target (a stale one from a killed
// save is removed first, a planted link is never followed), are synced, then renamed over it.
// A target without write permission for anyone is not replaced (EACCES).
DiskResult replace_disk_file(const char* path, std::string_view bytes);

} // namespace pc
