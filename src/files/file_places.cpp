#include "files/file_places.h"

#include <filesystem>
#include <system_error>

#include "platform/environment.h"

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

// Relative XDG_DATA_HOME values are to be ignored, as the base-directory rules say.
std::optional<fs::path> user_folder() {
    const auto data_home = dos::getenv("XDG_DATA_HOME");
    if (data_home && fs::path(*data_home).is_absolute()) {
        return fs::path(*data_home) / GAME_FOLDER;
    }
    const auto home = dos::getenv("HOME");
    if (home && fs::path(*home).is_absolute()) {
        return fs::path(*home) / USER_DATA_BELOW_HOME / GAME_FOLDER;
    }
    return std::nullopt;
}

void enter_user_folder() {
    const std::optional<fs::path> folder = user_folder();
    if (!folder) {
        return;
    }
    std::error_code error;
    fs::create_directories(folder->parent_path(), error);
    if (fs::create_directory(*folder, error)) {
        fs::permissions(*folder, PRIVATE_FOLDER, error);
    }
    if (!error) {
        fs::current_path(*folder, error);
    }
}

} // namespace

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
            enter_user_folder();
            return search;
        }
    }
    return search;
}
