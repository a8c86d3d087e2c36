// A fresh empty directory made the current one for a test's life, then removed.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <unistd.h>

// Changes the current directory of the whole process, so objects that overlap must be destroyed in
// the reverse order of their creation. The constructor remembers the old directory before it moves
// into the new one, and the destructor goes back there before deleting.
class ScratchDir {
  public:
    ScratchDir() : previous_(std::filesystem::current_path()) {
        // mkdtemp writes the final name over the X characters, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvox-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch directory");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        // The overloads that take an error code report failures there instead of throwing from the
        // destructor.
        std::error_code error;
        std::filesystem::current_path(previous_, error);
        // A test may have taken away rights on the directory that remove_all needs.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(path_, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
