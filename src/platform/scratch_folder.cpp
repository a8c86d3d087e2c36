/*
 * Gives a replay a temporary current folder for the object's lifetime. The constructor makes the
 * folder, links the named files, writes the recording's starting files and moves into it last. The
 * destructor copies screenshots to home_, the folder left at construction, before it moves back
 * and removes the temporary one.
 */
#include "platform/scratch_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace pc {
namespace {

namespace fs = std::filesystem;

bool is_screenshot(const fs::path& file) {
    return file.filename().string().starts_with("kelvox-") && file.extension() == ".png";
}

} // namespace

ScratchFolder::ScratchFolder(const RecordingStart& start, const std::string& files_dir,
                             const std::vector<std::string>& links)
    : home_(fs::current_path()), files_dir_(files_dir) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvox-replay-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder in " + pattern);
    scratch_ = pattern;
    for (const std::string& name : links) {
        std::error_code error;
        // A name missing at home gets no link, and a failed link is passed over.
        if (fs::exists(fs::path(home_) / name, error))
            fs::create_symlink(fs::path(home_) / name, fs::path(scratch_) / name, error);
    }
    const fs::path files = fs::path(scratch_) / files_dir_;
    fs::create_directories(files);
    for (const StartFile& file : start.files) {
        // A file that was absent at the recording's start stays absent.
        if (!file.bytes)
            continue;
        std::ofstream out(files / file.name, std::ios::binary);
        out << *file.bytes;
        if (!out)
            throw std::runtime_error("cannot write " + file.name + " in " + scratch_);
    }
    fs::current_path(scratch_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(scratch_) / files_dir_, error))
        if (entry.is_regular_file(error) && is_screenshot(entry.path()))
            fs::copy_file(entry.path(), fs::path(home_) / entry.path().filename(),
                          fs::copy_options::overwrite_existing, error);
    // The process leaves the folder before the folder is removed.
    fs::current_path(home_, error);
    fs::remove_all(scratch_, error);
}

std::string absolute_path(const std::string& path) {
    return path.empty() ? path : fs::absolute(path).string();
}

} // namespace pc
