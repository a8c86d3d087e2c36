/*
 * Writes the header lines of a recording and gives a replay a temporary current folder. A
 * ScratchFolder notes the folder it was made in, fills the temporary one with links and starting
 * files, and changes into it last. Its destructor copies the screenshots back, returns and removes
 * the temporary folder. A relative path meant for the old folder has to go through absolute_path
 * before a ScratchFolder is made.
 */
#include "sim/recording_session.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* SHAPE_FILES[] = {"kelvox.ega", "kelvox.cga"};

std::string shown_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += " " + word;
    return text;
}

// The hyphen matters: kelvox-1.png counts, the linked kelvox.ega does not.
bool is_screenshot(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.starts_with("kelvox-") && file.extension() == ".png";
}

} // namespace

std::vector<std::string> recording_header(const std::vector<std::string>& words) {
    std::vector<pc::StartFile> files;
    for (const char* name : pc::RECORDING_START_FILES)
        files.push_back({name, pc::read_whole_file(name)});
    std::vector<std::string> lines = pc::recording_start_lines(KELVOX_VERSION, words, files);
    const std::string shown = shown_words(words);
    // Inserted at the second place, so that the first line of recording_start_lines stays first.
    lines.insert(lines.begin() + 1, {"recorded as: kelvox-sim --record FILE" + shown,
                                     "replay with: kelvox --replay FILE   or   "
                                     "kelvox-sim --script FILE (in any folder: it starts with "
                                     "its own files)"});
    return lines;
}

ScratchFolder::ScratchFolder(const pc::RecordingStart& start) : home_(fs::current_path()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvox-replay-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder in " + pattern);
    scratch_ = pattern;
    for (const char* shape : SHAPE_FILES) {
        std::error_code error;
        // The link's target starts with home_, so it still resolves from inside the other folder.
        // A shape file that is absent or cannot be linked is passed over without an error.
        if (fs::exists(fs::path(home_) / shape, error))
            fs::create_symlink(fs::path(home_) / shape, fs::path(scratch_) / shape, error);
    }
    for (const pc::StartFile& file : start.files) {
        // An entry without bytes makes no file at all, which differs from making an empty one.
        if (!file.bytes)
            continue;
        std::ofstream out(fs::path(scratch_) / file.name, std::ios::binary);
        out << *file.bytes;
        if (!out)
            throw std::runtime_error("cannot write " + file.name + " in " + scratch_);
    }
    fs::current_path(scratch_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_, error))
        if (entry.is_regular_file(error) && is_screenshot(entry.path()))
            fs::copy_file(entry.path(), fs::path(home_) / entry.path().filename(),
                          fs::copy_options::overwrite_existing, error);
    // The process leaves the temporary folder before it is removed, and the screenshots are copied
    // out before that.
    fs::current_path(home_, error);
    fs::remove_all(scratch_, error);
}

std::string absolute_path(const std::string& path) {
    return path.empty() ? path : fs::absolute(path).string();
}

} // namespace sim
