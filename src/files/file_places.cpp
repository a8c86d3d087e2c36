#include "files/file_places.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/environment.h"
#include "platform/failure_report.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* GAME_FOLDER = "kelvox";
// Where the installed shape files lie seen from the executable's folder; set by the build from
// the install layout, so that a relocated install finds them too.
constexpr const char* DATA_FROM_PROGRAM = KELVOX_DATA_FROM_PROGRAM;
constexpr const char* USER_DATA_BELOW_HOME = ".local/share";
constexpr fs::perms PRIVATE_FOLDER = fs::perms::owner_all;

bool holds(const fs::path& folder, const std::string& name) {
    std::error_code error;
    return fs::is_regular_file(folder / name, error);
}

// The installed data folder, then the executable's own folder (a build tree keeps the shape
// files beside the executable).
std::vector<fs::path> data_folders() {
    const std::string program = pc::program_folder();
    if (program.empty()) {
        return {};
    }
    fs::path folder = fs::path(program).lexically_normal();
    if (!folder.has_filename()) {
        folder = folder.parent_path(); // "/usr/bin/" names "/usr/bin"
    }
    return {(folder / DATA_FROM_PROGRAM).lexically_normal(), folder};
}

// The per-user folder, or why there is none. Relative XDG_DATA_HOME values are to be ignored, as
// the base-directory rules say.
struct UserFolder {
    std::optional<fs::path> folder;
    std::string none_because;
};
UserFolder user_folder() {
    const auto data_home = dos::getenv("XDG_DATA_HOME");
    if (data_home && fs::path(*data_home).is_absolute()) {
        return {fs::path(*data_home) / GAME_FOLDER, {}};
    }
    const auto home = dos::getenv("HOME");
    if (home && fs::path(*home).is_absolute()) {
        return {fs::path(*home) / USER_DATA_BELOW_HOME / GAME_FOLDER, {}};
    }
    return {std::nullopt, home ? "HOME (" + *home + ") is no absolute path" : "HOME is not set"};
}

// Makes the per-user folder the current one; why it cannot be, when it cannot.
std::string enter_user_folder() {
    const UserFolder user = user_folder();
    if (!user.folder) {
        return "no per-user folder: " + user.none_because;
    }
    const fs::path& folder = *user.folder;
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    if (!error && fs::create_directory(folder, error)) {
        fs::permissions(folder, PRIVATE_FOLDER, error);
    }
    // The folder must take new files: the Top Forty's lock and temporaries are made in it.
    if (!error && ::access(folder.c_str(), W_OK | X_OK) != 0) {
        error.assign(errno, std::generic_category());
    }
    if (!error) {
        fs::current_path(folder, error);
    }
    if (error) {
        return "cannot use " + folder.string() + ": " + error.message();
    }
    return {};
}

} // namespace

std::vector<std::string> kelvox_own_files() {
    // The shape files, the Top Forty and the calibration, in every folder a start may use.
    constexpr const char* OWN_FILES[] = {"kelvox.ega", "kelvox.cga", "kelvox.t40", "kelvox.joy"};
    std::error_code error;
    std::vector<fs::path> folders = data_folders();
    folders.push_back(fs::current_path(error));
    if (const UserFolder user = user_folder(); user.folder) {
        folders.push_back(*user.folder);
    }
    std::vector<std::string> files;
    for (const fs::path& folder : folders) {
        for (const char* name : OWN_FILES) {
            files.push_back((folder / name).string());
        }
    }
    return files;
}

ShapeFileSearch settle_file_places(const std::string& name) {
    ShapeFileSearch search;
    std::error_code error;
    const fs::path current = fs::current_path(error);
    search.looked_in.push_back(current.string());
    if (holds(current, name)) {
        search.path = name;
        return search;
    }
    for (const fs::path& folder : data_folders()) {
        search.looked_in.push_back(folder.string());
        if (holds(folder, name)) {
            search.path = (folder / name).string();
            if (const std::string why = enter_user_folder(); !why.empty()) {
                pc::report_failure_in_window(why +
                                             "; the Top Forty and the calibration are kept in " +
                                             current.string() + " instead");
            }
            return search;
        }
    }
    return search;
}
