// The emulated PC's disk: the host's files in the current directory, read without blocking and
// replaced whole, so a crash or a kill at any moment leaves the old file or the new one, and
// changed under a lock, so that copies of the program sharing a folder never undo each other.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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
// Another process held the file's lock for all of LOCK_WAIT_MS.
constexpr int LOCK_BUSY = -2;
constexpr int LOCK_WAIT_MS = 5000;

// Reads at most max_bytes from the start of a regular file. Never waits on a FIFO or a device:
// such a name is refused as NOT_A_FILE, a directory as EISDIR.
DiskResult read_disk_file(const char* path, std::size_t max_bytes, std::string& bytes);

// What a change makes of a file: given how its reading went and the bytes read (empty unless the
// reading worked), the whole new content, or nothing to leave the file as it is.
using DiskChange =
    std::function<std::optional<std::string>(const DiskResult& read, const std::string& bytes)>;

// Reads path afresh and writes what change makes of it, holding an exclusive flock on the lock
// file beside it (the final target's name and ".lock", made when missing and never removed) for
// the whole of it, waiting at most LOCK_WAIT_MS for another holder. A symbolic link stays a
// link: its final target is replaced. The bytes go to a temporary of this process beside the
// target (its name and ".new.PID"; a planted link there is never followed), are synced, then
// renamed over it, so a reader finds the old content or the new, whole. Temporaries left by
// killed saves are removed under the lock, which their writers no longer hold. A target without
// write permission for anyone is not replaced (EACCES). The result is the lock's or the write's;
// a change that gives nothing leaves the file untouched and succeeds.
DiskResult change_disk_file(const char* path, std::size_t max_bytes, const DiskChange& change);

// Where the files live beyond this process's folder, for a host that keeps them elsewhere too
// (the page keeps each in the browser's storage, shared by its tabs): change_disk_file asks it
// around each change, inside its own lock.
class DiskStore {
  public:
    virtual ~DiskStore() = default;
    // Takes the store's lock on the file at path, waiting at most LOCK_WAIT_MS (LOCK_BUSY), and
    // puts the stored file at path (removes it when the store holds none). A failure holds no lock.
    virtual DiskResult fetch_locked(const std::string& path) = 0;
    // After fetch_locked worked: keeps the file at path as it now stands when changed, then lets
    // the lock go. When keeping fails, the store and path stay as fetched.
    virtual DiskResult keep_unlock(const std::string& path, bool changed) = 0;
};
// The store change_disk_file asks from now on; nullptr for none (the default).
void install_disk_store(DiskStore* store);

} // namespace pc
