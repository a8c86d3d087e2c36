// The window's settings file, kelvox.cfg: plain `key = value` lines and `#` comments, read at the
// start and written back whole whenever a setting changes. It holds what lies around the game
// (the window, the sound's loudness, the gamepad), never anything the game itself reads.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sdl {

// How the emulated picture fills the window: whole multiples then a blend to the aspect (sharp),
// whole multiples only with borders (integer), or any size by nearest pixels (nearest).
enum class Scaling { sharp, integer, nearest };
// The shape the picture is shown in: a 4:3 monitor's, or square pixels.
enum class Aspect { four_three, square };

// The window's size in pixels; 0x0 until one was chosen (then the window picks its first size).
struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};
constexpr int WINDOW_SIDE_MIN = 160;
constexpr int WINDOW_SIDE_MAX = 16384;
constexpr int VOLUME_MAX_PERCENT = 100;

// Every setting with its default. A value read from the file is always within its range.
struct WindowSettings {
    bool full_screen = false;
    WindowSize window_size{};
    Scaling scaling = Scaling::sharp;
    Aspect aspect = Aspect::four_three;
    int volume_percent = VOLUME_MAX_PERCENT; // 0 to VOLUME_MAX_PERCENT
    bool mute = false;
    bool pause_when_away = true;
    std::string gamepad_mappings{}; // a file name; empty: gamecontrollerdb.txt beside kelvox.cfg
    bool operator==(const WindowSettings&) const = default;
};

// One setting as the file and the manual page spell it.
struct SettingInfo {
    std::string_view key;
    std::string_view values; // what the value may be, as the manual says it: "yes | no", "0-100"
    std::string_view help;   // one line, written above the key as a comment
};
// Every setting in the order the file lists them.
std::span<const SettingInfo> setting_infos();
// The value a setting has in `settings`, as the file writes it.
std::string setting_text(std::string_view key, const WindowSettings& settings);

// The file's text and what it says. Every line is kept as read (comments, blank lines, unknown
// keys), so that writing it back changes only the values of known keys.
class SettingsText {
  public:
    // Reads text; `name` begins each note. A bad value leaves its setting at the default, an
    // unknown key is kept; each gets one note, in line order.
    void read(std::string_view text, const std::string& name, std::vector<std::string>& notes);
    // The text with the values of `settings`: known keys' lines rewritten in place, settings the
    // text lacks appended with their help, everything else as read. An empty text gets a header.
    std::string write(const WindowSettings& settings) const;
    const WindowSettings& values() const { return values_; }

  private:
    std::vector<std::string> lines_;
    WindowSettings values_{};
};

// The settings file on disk, for the window: read once, written when a setting changes. With an
// empty path (no home folder known) the settings live in memory only: nothing is read or written.
class SettingsFile {
  public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}
    // Reads the file; a missing one is no fault (every default, no note). The notes are for the
    // player: bad values, unknown keys, an unreadable file.
    std::vector<std::string> load();
    const WindowSettings& values() const { return text_.values(); }
    // Makes `settings` the file's values. Writes only when they differ from what it holds, making
    // the file's folder (mode 0700) when missing, then replacing the file whole (synced, so each
    // call costs a disk flush: coalesce bursts such as a drag's resizes). The values hold even
    // when the write fails; the failure's text comes back for the player.
    std::optional<std::string> change(const WindowSettings& settings);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    SettingsText text_;
};

// Looks up an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;
// Where kelvox.cfg lies: `--config FILE` when given (config_option not empty), then
// KELVOX_CONFIG, then $XDG_CONFIG_HOME/kelvox/kelvox.cfg (an absolute XDG_CONFIG_HOME only), then
// $HOME/.config/kelvox/kelvox.cfg; empty when none is known.
std::string settings_path(const std::string& config_option, const EnvironmentLookup& environment);
// The gamepad's mapping file: the setting's file (a relative name is taken from the settings'
// folder), else gamecontrollerdb.txt in the settings' folder.
std::string gamepad_mappings_path(const WindowSettings& settings, const std::string& settings_file);

} // namespace sdl
