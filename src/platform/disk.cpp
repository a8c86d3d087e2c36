// The host's files behind the emulated PC's disk, through POSIX calls: the stream library can
// neither refuse a FIFO before it blocks nor create a file exclusively.
#include "platform/disk.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

// As many links as the host's own path lookup follows before it gives up with ELOOP.
constexpr int MAX_LINKS = 40;
constexpr std::string_view TEMPORARY_SUFFIX = ".new";
constexpr std::string_view LOCK_SUFFIX = ".lock";
constexpr long LOCK_POLL_NS = 10'000'000;
constexpr mode_t NEW_FILE_MODE = 0666; // less the umask, as the stream library creates files
constexpr mode_t ANY_WRITE = S_IWUSR | S_IWGRP | S_IWOTH;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for the error that a close may report.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path that a chain of symbolic links ends at; the path itself when it is no link.
DiskResult resolve_links(std::string& path) {
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return {};
        std::string target(std::size_t(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return {errno};
        target.resize(std::size_t(length));
        path = target.front() == '/' ? target : folder_of(path) + target;
    }
    return {ELOOP};
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// A fresh file of our own: O_EXCL and O_NOFOLLOW refuse whatever stands at that name, which is
// a leftover of a killed save or something planted, and is removed once.
int create_temporary(const std::string& temporary, mode_t mode) {
    constexpr int FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), FLAGS, mode);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
        fd = ::open(temporary.c_str(), FLAGS, mode);
    return fd;
}

std::string name_of(const std::string& path) {
    return path.substr(folder_of(path).size());
}

// "NAME.new" (as saves before the lock named it) or "NAME.new.PID".
bool is_temporary_of(const std::string& entry, const std::string& name) {
    const std::string stem = name + std::string(TEMPORARY_SUFFIX);
    if (entry.compare(0, stem.size(), stem) != 0)
        return false;
    const std::string_view rest = std::string_view(entry).substr(stem.size());
    if (rest.empty())
        return true;
    return rest.size() > 1 && rest.front() == '.' &&
           rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// Called with the lock held: whoever wrote these has died before its rename.
void remove_stale_temporaries(const std::string& target) {
    const std::string folder = folder_of(target);
    const std::string name = name_of(target);
    DIR* const dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
        if (is_temporary_of(entry->d_name, name))
            ::unlink((folder + entry->d_name).c_str());
    ::closedir(dir);
}

// The lock file, opened and locked; -1 with errno set (LOCK_BUSY after the wait).
int take_lock(const std::string& target, int& error) {
    const std::string lock = target + std::string(LOCK_SUFFIX);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const timespec poll{0, LOCK_POLL_NS};
    for (int waited_ms = 0;; waited_ms += int(LOCK_POLL_NS / 1'000'000)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = errno;
            break;
        }
        if (waited_ms >= LOCK_WAIT_MS) {
            error = LOCK_BUSY;
            break;
        }
        ::nanosleep(&poll, nullptr);
    }
    ::close(fd);
    return -1;
}

void sync_folder(const std::string& path) {
    const std::string folder = folder_of(path);
    const Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// Called with the lock held.
DiskResult replace_locked(const std::string& target, std::string_view bytes) {
    mode_t mode = NEW_FILE_MODE;
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return {EISDIR};
        if ((status.st_mode & ANY_WRITE) == 0)
            return {EACCES}; // read-only on purpose, even for a user who could replace it
        mode = status.st_mode & 07777;
    }
    remove_stale_temporaries(target);
    const std::string temporary =
        target + std::string(TEMPORARY_SUFFIX) + "." + std::to_string(::getpid());
    Descriptor fd(create_temporary(temporary, mode));
    if (fd.get() < 0)
        return {errno};
    // The umask applies to a new file only; a replaced one keeps the mode it had.
    if (mode != NEW_FILE_MODE)
        ::fchmod(fd.get(), mode);
    int error = 0;
    if (!write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        error = errno;
    if (fd.close() != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return {error};
    }
    sync_folder(target);
    return {};
}

DiskStore* disk_store = nullptr;

} // namespace

bool DiskResult::missing() const {
    return error == ENOENT;
}

std::string DiskResult::why() const {
    if (error == NOT_A_FILE)
        return "not a regular file";
    if (error == LOCK_BUSY)
        return "another copy of the game kept it locked";
    return std::strerror(error);
}

DiskResult read_disk_file(const char* path, std::size_t max_bytes, std::string& bytes) {
    bytes.clear();
    const Descriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return {errno};
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return {errno};
    if (S_ISDIR(status.st_mode))
        return {EISDIR};
    if (!S_ISREG(status.st_mode))
        return {NOT_A_FILE};
    bytes.resize(max_bytes);
    std::size_t filled = 0;
    while (filled < max_bytes) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, max_bytes - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes.clear();
            return {errno};
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    bytes.resize(filled);
    return {};
}

DiskResult change_disk_file(const char* path, std::size_t max_bytes, const DiskChange& change) {
    std::string target = path;
    // A chain of links that ends nowhere is a reading that failed, and nothing can be written.
    if (const DiskResult resolved = resolve_links(target); !resolved)
        return change(resolved, std::string()) ? resolved : DiskResult{};
    int lock_error = 0;
    const Descriptor lock(take_lock(target, lock_error));
    if (lock.get() < 0)
        return {lock_error};
    DiskStore* const store = disk_store;
    if (store != nullptr)
        if (const DiskResult fetched = store->fetch_locked(target); !fetched)
            return fetched;
    std::string bytes;
    const DiskResult read = read_disk_file(target.c_str(), max_bytes, bytes);
    const std::optional<std::string> changed = change(read, bytes);
    DiskResult result;
    if (changed)
        result = replace_locked(target, *changed);
    if (store != nullptr) {
        const DiskResult kept = store->keep_unlock(target, changed && result);
        if (result)
            result = kept;
    }
    return result;
}

void install_disk_store(DiskStore* store) {
    disk_store = store;
}

} // namespace pc
