/*
 * Turns the window's settings into text and back, and keeps that text on disk. One table,
 * SETTINGS, joins each key to its help and to the functions that read and write its value;
 * parsing, writing and listing all go through it. SettingsText holds the lines and the values read
 * from them, and SettingsFile adds the path and the disk. A change puts the new values into the
 * kept lines, reads the result back as the new state and then replaces the file. load() has to
 * come first, as a change from no lines would write a fresh text over the player's own comments.
 */
#include "platform/sdl/window_settings.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "platform/disk.h"

namespace sdl {

namespace fs = std::filesystem;

namespace {

constexpr const char* CONFIG_FOLDER = "kelvox";
constexpr const char* CONFIG_FILE = "kelvox.cfg";
constexpr const char* CONFIG_BELOW_HOME = ".config";
constexpr const char* MAPPINGS_FILE = "gamecontrollerdb.txt";
// Far more than the settings ever take; a bigger file is read up to here.
constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;
constexpr fs::perms PRIVATE_FOLDER = fs::perms::owner_all;
constexpr std::string_view HEADER =
    "# Kelvox's window settings, one `key = value` a line; a line starting with # is a comment.\n"
    "# kelvox writes this file when a setting changes and keeps the lines it does not know.\n";

// These three lists must keep the order of the values of bool, Scaling and Aspect: reading casts a
// word's index to the field, and writing uses the field as the index.
constexpr std::array<std::string_view, 2> YES_NO{"no", "yes"};
constexpr std::array<std::string_view, 3> SCALING_WORDS{"sharp", "integer", "nearest"};
constexpr std::array<std::string_view, 2> ASPECT_WORDS{"4:3", "square"};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The word's index in words, which is also its enumerator's value.
template <std::size_t N>
std::optional<int> word_index(std::string_view text, const std::array<std::string_view, N>& words) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == words[i])
            return int(i);
    return std::nullopt;
}

std::optional<int> number_within(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports an overflow as an error and stops at the first character that is not part
    // of the number, so "80%" is refused by the test of end.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<WindowSize> window_size(std::string_view text) {
    // Stored as 0x0, which no WIDTHxHEIGHT can give, as sides below WINDOW_SIDE_MIN are refused.
    if (text == "auto")
        return WindowSize{};
    // Split at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2", which
    // number_within() refuses, as it does the spaces in "640 x 480".
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = number_within(text.substr(0, x), WINDOW_SIDE_MIN, WINDOW_SIDE_MAX);
    const auto height = number_within(text.substr(x + 1), WINDOW_SIDE_MIN, WINDOW_SIDE_MAX);
    if (!width || !height)
        return std::nullopt;
    return WindowSize{*width, *height};
}

// A setting's reading (false for a value outside its range) and writing, beside its description.
struct SettingRow {
    SettingInfo info;
    // Must leave settings alone when it returns false, and must accept whatever write gives for a
    // default, since SettingsText::read() falls back that way.
    bool (*read)(std::string_view text, WindowSettings& settings);
    std::string (*write)(const WindowSettings& settings);
};

// A setting that is one of a few words: the word's index is the field's value.
template <auto Field, const auto& Words>
bool read_word(std::string_view text, WindowSettings& settings) {
    const std::optional<int> index = word_index(text, Words);
    if (index)
        settings.*Field = std::remove_reference_t<decltype(settings.*Field)>(*index);
    return index.has_value();
}
template <auto Field, const auto& Words> std::string write_word(const WindowSettings& settings) {
    return std::string(Words[std::size_t(settings.*Field)]);
}

// The order is that of the settings in a new file. A field of WindowSettings needs a row here:
// change() reads the values back from the text, so a field without one would return to its default
// at the next change.
const std::array<SettingRow, 8> SETTINGS{{
    {{"full_screen", "yes | no", "start in full screen (Alt+Enter or F11 toggles it)"},
     read_word<&WindowSettings::full_screen, YES_NO>,
     write_word<&WindowSettings::full_screen, YES_NO>},
    {{"window_size", "WIDTHxHEIGHT | auto",
      "the window's size in pixels; auto: the largest whole multiple that fits the screen"},
     [](std::string_view text, WindowSettings& settings) {
         const std::optional<WindowSize> size = window_size(text);
         if (size)
             settings.window_size = *size;
         return size.has_value();
     },
     [](const WindowSettings& settings) {
         const WindowSize size = settings.window_size;
         if (size == WindowSize{})
             return std::string("auto");
         return std::to_string(size.width) + "x" + std::to_string(size.height);
     }},
    {{"scaling", "sharp | integer | nearest",
      "sharp: whole multiples blended to the shape; integer: whole multiples with borders; "
      "nearest: nearest pixels"},
     read_word<&WindowSettings::scaling, SCALING_WORDS>,
     write_word<&WindowSettings::scaling, SCALING_WORDS>},
    {{"aspect", "4:3 | square", "the picture's shape: a 4:3 monitor's, or square pixels"},
     read_word<&WindowSettings::aspect, ASPECT_WORDS>,
     write_word<&WindowSettings::aspect, ASPECT_WORDS>},
    {{"volume", "0-100", "the sound's loudness in percent (F7 and F8 change it)"},
     [](std::string_view text, WindowSettings& settings) {
         const std::optional<int> volume = number_within(text, 0, VOLUME_MAX_PERCENT);
         if (volume)
             settings.volume_percent = *volume;
         return volume.has_value();
     },
     [](const WindowSettings& settings) { return std::to_string(settings.volume_percent); }},
    {{"mute", "yes | no", "no sound at all (F9 toggles it)"},
     read_word<&WindowSettings::mute, YES_NO>,
     write_word<&WindowSettings::mute, YES_NO>},
    {{"pause_when_away", "yes | no",
      "freeze the game while the window has lost the focus or is minimised"},
     read_word<&WindowSettings::pause_when_away, YES_NO>,
     write_word<&WindowSettings::pause_when_away, YES_NO>},
    {{"gamepad_mappings", "FILE",
      "SDL's game controller mappings; empty: gamecontrollerdb.txt beside this file"},
     [](std::string_view text, WindowSettings& settings) {
         settings.gamepad_mappings = std::string(text);
         return true;
     },
     [](const WindowSettings& settings) { return settings.gamepad_mappings; }},
}};

// Keys match exactly, case included. The pointer goes into SETTINGS, so write() can turn it into
// an index by subtraction.
const SettingRow* row_of(std::string_view key) {
    for (const SettingRow& row : SETTINGS)
        if (row.info.key == key)
            return &row;
    return nullptr;
}

// The key of a `key = value` line; nothing for comments, blank lines and lines without '='.
std::optional<std::string_view> key_of(std::string_view line) {
    const std::string_view content = trimmed(line);
    const std::size_t equals = content.find('=');
    if (content.empty() || content.front() == '#' || equals == std::string_view::npos)
        return std::nullopt;
    // The view points into the caller's line and must not outlive it. A line such as "= 5" gives
    // an empty key, which then counts as unknown.
    return trimmed(content.substr(0, equals));
}

std::string value_of(std::string_view line) {
    // Needs a line in which key_of() found a key. The cut is at the first '=', so a value may hold
    // more of them; a # after the value belongs to it, and "mute = yes # now" is refused.
    return std::string(trimmed(line.substr(line.find('=') + 1)));
}

std::string setting_line(const SettingRow& row, const WindowSettings& settings) {
    const std::string value = row.write(settings);
    return std::string(row.info.key) + (value.empty() ? " =" : " = " + value);
}

} // namespace

std::span<const SettingInfo> setting_infos() {
    // Built at the first call and kept for the program's whole run, so the span stays valid. The
    // copy is needed because a span wants the infos side by side, while SETTINGS has functions
    // between them.
    static const std::array<SettingInfo, SETTINGS.size()> infos = [] {
        std::array<SettingInfo, SETTINGS.size()> all{};
        for (std::size_t i = 0; i < SETTINGS.size(); ++i)
            all[i] = SETTINGS[i].info;
        return all;
    }();
    return infos;
}

std::string setting_text(std::string_view key, const WindowSettings& settings) {
    const SettingRow* row = row_of(key);
    return row == nullptr ? std::string() : row->write(settings);
}

void SettingsText::read(std::string_view text, const std::string& name,
                        std::vector<std::string>& notes) {
    lines_.clear();
    values_ = WindowSettings{};
    // Two lines that each end in a newline give two entries and no third, empty one, so the text
    // does not grow each time it is written and read back.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines_.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string where = name + " line " + std::to_string(i + 1) + ": ";
        const std::string_view content = trimmed(lines_[i]);
        if (content.empty() || content.front() == '#')
            continue;
        const std::optional<std::string_view> key = key_of(lines_[i]);
        if (!key) {
            notes.push_back(where + "not `key = value`, kept as it is");
            continue;
        }
        const SettingRow* row = row_of(*key);
        if (row == nullptr) {
            notes.push_back(where + "unknown key '" + std::string(*key) + "', kept as it is");
            continue;
        }
        const std::string value = value_of(lines_[i]);
        if (row->read(value, values_))
            continue;
        const std::string fallback = row->write(WindowSettings{});
        // A key given twice is read twice and the last line wins. The default is therefore set
        // again here: "volume = 50" followed by "volume = 500" ends at 100, not at 50.
        row->read(fallback, values_);
        notes.push_back(where + std::string(*key) + " = " + value + " is not " +
                        std::string(row->info.values) + "; " + fallback + " instead");
    }
}

std::string SettingsText::write(const WindowSettings& settings) const {
    std::string text = lines_.empty() ? std::string(HEADER) : std::string();
    std::array<bool, SETTINGS.size()> written{};
    for (const std::string& line : lines_) {
        const std::optional<std::string_view> key = key_of(line);
        const SettingRow* row = key ? row_of(*key) : nullptr;
        if (row == nullptr) {
            text += line + "\n";
            continue;
        }
        written[std::size_t(row - SETTINGS.data())] = true;
        text += setting_line(*row, settings) + "\n";
    }
    // A key that stands only in a comment, such as "# volume = 50", was not marked, so the setting
    // is appended as a real line.
    for (std::size_t i = 0; i < SETTINGS.size(); ++i)
        if (!written[i])
            text += "\n# " + std::string(SETTINGS[i].info.help) + " (" +
                    std::string(SETTINGS[i].info.values) + ")\n" +
                    setting_line(SETTINGS[i], settings) + "\n";
    return text;
}

std::vector<std::string> SettingsFile::load() {
    std::vector<std::string> notes;
    if (path_.empty())
        return notes;
    std::string bytes;
    const pc::DiskResult result = pc::read_disk_file(path_.c_str(), MAX_FILE_BYTES, bytes);
    if (!result && !result.missing())
        notes.push_back(path_ + ": " + result.why() + "; the settings are the defaults");
    text_.read(result ? bytes : std::string(), path_, notes);
    return notes;
}

std::optional<std::string> SettingsFile::change(const WindowSettings& settings) {
    if (settings == text_.values())
        return std::nullopt;
    const std::string text = text_.write(settings);
    std::vector<std::string> unchanged;
    // Reading the new text back renews the lines and the values together, so the next change
    // builds on what this one wrote. Its notes are dropped, since the player gets them from
    // load().
    text_.read(text, path_, unchanged);
    if (path_.empty())
        return std::nullopt;
    const fs::path folder = fs::path(path_).parent_path();
    std::error_code error;
    if (!folder.empty() && !fs::exists(folder, error)) {
        // Only the last folder is made private, and only when this call made it:
        // create_directory() gives false for one that exists, whose mode is then left as it is.
        fs::create_directories(folder.parent_path(), error);
        if (fs::create_directory(folder, error))
            fs::permissions(folder, PRIVATE_FOLDER, error);
    }
    // A settings file is small; the bound only keeps a stray huge file from being read whole.
    const pc::DiskResult written = pc::change_disk_file(
        path_.c_str(), 1 << 20, [&](const pc::DiskResult&, const std::string&) {
            return std::optional<std::string>(text);
        });
    if (!written)
        return path_ + ": " + written.why() + "; the settings are not saved";
    return std::nullopt;
}

std::string settings_path(const std::string& config_option, const EnvironmentLookup& environment) {
    if (!config_option.empty())
        return config_option;
    // A variable set to nothing counts as unset; an empty path would keep the settings in memory
    // only.
    if (const auto named = environment("KELVOX_CONFIG"); named && !named->empty())
        return *named;
    // Relative XDG_CONFIG_HOME values are to be ignored, as the base-directory rules say.
    if (const auto config_home = environment("XDG_CONFIG_HOME");
        config_home && fs::path(*config_home).is_absolute())
        return (fs::path(*config_home) / CONFIG_FOLDER / CONFIG_FILE).string();
    if (const auto home = environment("HOME"); home && fs::path(*home).is_absolute())
        return (fs::path(*home) / CONFIG_BELOW_HOME / CONFIG_FOLDER / CONFIG_FILE).string();
    return {};
}

std::string gamepad_mappings_path(const WindowSettings& settings,
                                  const std::string& settings_file) {
    // A settings file named without a folder, or an empty path, gives an empty folder, so a
    // relative name is then taken from the working directory.
    const fs::path folder = fs::path(settings_file).parent_path();
    if (settings.gamepad_mappings.empty())
        return (folder / MAPPINGS_FILE).string();
    return (folder / settings.gamepad_mappings).string(); // an absolute name replaces the folder
}

} // namespace sdl
