/*
 * Finds a free screenshot name by probing the disk upwards from the caller's counter, so a later
 * search starts past the names already given out.
 */
#include "platform/sdl/screenshot_files.h"

#include <cstdio>
#include <filesystem>

namespace sdl {
namespace {

constexpr int LAST_SCREENSHOT_NUMBER = 999;

std::string screenshot_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "kelvox-%03d.png", number);
    return name;
}

} // namespace

std::string next_screenshot_file(int& number) {
    while (number <= LAST_SCREENSHOT_NUMBER && std::filesystem::exists(screenshot_name(number))) {
        ++number;
    }
    // With 7 free, returns kelvox-007.png and leaves number at 8.
    return number <= LAST_SCREENSHOT_NUMBER ? screenshot_name(number++) : std::string();
}

} // namespace sdl
