// kelvox.cfg: what a write gives back on reading, what a bad or unknown line comes to, where the
// file lies, and a folder that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/window_settings.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Each setting that setting_infos lists must differ from its default here, and the round-trip test
// checks this first. A new setting therefore needs an unusual value in this function too. The
// mapping path holds a space, so it only survives if a value is kept whole to the end of its line.
sdl::WindowSettings unusual_settings() {
    sdl::WindowSettings settings;
    settings.full_screen = true;
    settings.window_size = {1366, 720};
    settings.scaling = sdl::Scaling::nearest;
    settings.aspect = sdl::Aspect::square;
    settings.volume_percent = 0;
    settings.mute = true;
    settings.pause_when_away = false;
    settings.gamepad_mappings = "/opt/pads/my pads.txt";
    return settings;
}

sdl::SettingsText read_text(const std::string& text, std::vector<std::string>& notes) {
    sdl::SettingsText read;
    read.read(text, "kelvox.cfg", notes);
    return read;
}

TEST(WindowSettings, WrittenSettingsReadBackAndEverySettingDiffersFromItsDefault) {
    const sdl::WindowSettings settings = unusual_settings();
    // A setting left at its default would pass the round trip even if write or read dropped it, so
    // equality further down proves something only once this loop has passed.
    for (const sdl::SettingInfo& info : sdl::setting_infos())
        EXPECT_NE(sdl::setting_text(info.key, settings),
                  sdl::setting_text(info.key, sdl::WindowSettings{}))
            << info.key;
    std::vector<std::string> notes;
    const std::string text = sdl::SettingsText().write(settings);
    const sdl::SettingsText read = read_text(text, notes);
    EXPECT_EQ(read.values(), settings);
    // The streamed part is evaluated only when the expectation fails, and then there is a first
    // note to show; front() is never called on an empty vector.
    EXPECT_TRUE(notes.empty()) << notes.front();
    // Writing the same settings over the text just read must give the identical text, so repeated
    // saves neither move lines nor pile up help comments.
    EXPECT_EQ(read.write(settings), text);
    // The newline in front demands that each help text begins a comment line of its own, which
    // also means it cannot be the very first line of the file.
    for (const sdl::SettingInfo& info : sdl::setting_infos())
        EXPECT_NE(text.find("\n# " + std::string(info.help)), std::string::npos) << info.key;
    EXPECT_NE(text.find("\nwindow_size = 1366x720\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\naspect = square\n"), std::string::npos) << text;
    // The defaults read back too, the empty mapping file and the automatic size among them.
    const sdl::SettingsText defaults = read_text(sdl::SettingsText().write({}), notes);
    EXPECT_EQ(defaults.values(), sdl::WindowSettings{});
    EXPECT_TRUE(notes.empty());
}

TEST(WindowSettings, BadValuesAreToldAndLeaveTheDefault) {
    struct Case {
        const char* line;
    };
    // Some of these are near misses: YES fails although `yes` is accepted below, so case counts; 1
    // does not stand for yes; 100x100 has the right form, like 1366x720, and is refused for its
    // size. Each key is followed by a space, which the key extraction further down relies on: in
    // `volume =` the first space is at 6, so the key is `volume`.
    for (const Case& c :
         {Case{"volume = 101"}, Case{"volume = -1"}, Case{"volume = 5%"}, Case{"volume ="},
          Case{"full_screen = maybe"}, Case{"mute = YES"}, Case{"window_size = 100x100"},
          Case{"window_size = 640"}, Case{"window_size = 640x480x2"}, Case{"scaling = blurry"},
          Case{"aspect = 16:9"}, Case{"pause_when_away = 1"}}) {
        SCOPED_TRACE(c.line);
        // The vector is new for each case, so a count of one means that the bad line was told and
        // neither good neighbour was.
        std::vector<std::string> notes;
        // The good lines around the bad one still count.
        const sdl::SettingsText read =
            read_text("scaling = integer\n" + std::string(c.line) + "\nfull_screen = yes\n", notes);
        sdl::WindowSettings expected;
        expected.scaling = sdl::Scaling::integer;
        expected.full_screen = true;
        if (std::string(c.line).starts_with("scaling"))
            expected.scaling = sdl::Scaling::sharp;
        EXPECT_EQ(read.values(), expected);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_TRUE(notes[0].starts_with("kelvox.cfg line 2: ")) << notes[0];
        EXPECT_NE(notes[0].find(" instead"), std::string::npos) << notes[0];
        // Written back, the bad value gives way to the value in force.
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find(' '));
        const std::string text = read.write(read.values());
        EXPECT_NE(text.find(key + " = " + sdl::setting_text(key, read.values()) + "\n"),
                  std::string::npos)
            << text;
    }
}

TEST(WindowSettings, CommentsAndUnknownKeysAreKeptInPlaceAndToldOnce) {
    // One line of each kind: a comment, an unknown key, a blank, a known key with loose spaces,
    // and a line without an equals sign. Only the second and the fifth give notes; comments and
    // blanks pass silently.
    const std::string text = "# mine\n"
                             "future_thing = 3 # with its own comment\n"
                             "\n"
                             "  volume  =  40  \n"
                             "no equals sign here\n";
    std::vector<std::string> notes;
    sdl::SettingsText read = read_text(text, notes);
    EXPECT_EQ(read.values().volume_percent, 40);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "kelvox.cfg line 2: unknown key 'future_thing', kept as it is");
    EXPECT_EQ(notes[1], "kelvox.cfg line 5: not `key = value`, kept as it is");

    sdl::WindowSettings changed = read.values();
    changed.volume_percent = 70;
    // Only the known line is rewritten, and it loses its loose spaces: `  volume  =  40  ` becomes
    // `volume = 70`. The unknown key keeps even the comment at its end.
    const std::string written = read.write(changed);
    EXPECT_TRUE(written.starts_with("# mine\n"
                                    "future_thing = 3 # with its own comment\n"
                                    "\n"
                                    "volume = 70\n"
                                    "no equals sign here\n"))
        << written;
    // The settings the file lacked come after, once each.
    for (const sdl::SettingInfo& info : sdl::setting_infos()) {
        // The newline keeps a key from matching in the middle of a line, such as inside a help
        // comment. When find and rfind land on the same place, the key stands there exactly once.
        const std::string line = "\n" + std::string(info.key) + " =";
        EXPECT_NE(written.find(line), std::string::npos) << info.key;
        EXPECT_EQ(written.find(line), written.rfind(line)) << info.key;
    }

    // On disk: told when loaded, not again on every write, and still there after writes.
    ScratchDir scratch;
    const fs::path path = scratch.path() / "kelvox.cfg";
    write_bytes(path, text);
    sdl::SettingsFile file(path.string());
    EXPECT_EQ(file.load().size(), 2u);
    // Both volumes differ from the 40 in the file and from each other, so neither change can be
    // skipped as no change, and the unknown line has to survive two rewrites.
    for (int volume : {10, 20}) {
        changed.volume_percent = volume;
        EXPECT_EQ(file.change(changed), std::nullopt);
    }
    const std::string on_disk = read_bytes(path);
    EXPECT_NE(on_disk.find("\nfuture_thing = 3 # with its own comment\n"), std::string::npos);
    EXPECT_NE(on_disk.find("\nvolume = 20\n"), std::string::npos) << on_disk;
}

TEST(WindowSettings, TheFileIsMadeInAPrivateFolderAndWrittenOnlyOnChange) {
    ScratchDir scratch;
    // Neither `config` nor `kelvox` exists yet, so the first real change has to make both folders.
    const fs::path path = scratch.path() / "config" / "kelvox" / "kelvox.cfg";
    sdl::SettingsFile file(path.string());
    EXPECT_TRUE(file.load().empty());
    EXPECT_FALSE(fs::exists(path.parent_path())); // reading makes nothing
    // nullopt means only that nothing failed; it does not tell whether a file was written, so the
    // path is checked separately.
    EXPECT_EQ(file.change(sdl::WindowSettings{}), std::nullopt);
    EXPECT_FALSE(fs::exists(path)); // nothing changed, nothing written

    EXPECT_EQ(file.change(unusual_settings()), std::nullopt);
    // Masked to the nine permission bits, the mode must be exactly 0700: the owner may do
    // everything, and group and others nothing.
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // A second object has to get the values from the disk, as it shares no memory with the one
    // that wrote them.
    sdl::SettingsFile again(path.string());
    EXPECT_TRUE(again.load().empty());
    EXPECT_EQ(again.values(), unusual_settings());

    // With the file gone a needless write would show: `again` already holds these settings, so the
    // change must not bring the file back.
    fs::remove(path);
    EXPECT_EQ(again.change(unusual_settings()), std::nullopt);
    EXPECT_FALSE(fs::exists(path));
    // Only the lock that the changes were made under stays beside it.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        left.push_back(entry.path().filename().string());
    // An exact comparison, so a temporary file left over from the write would fail here too.
    EXPECT_EQ(left, std::vector<std::string>{"kelvox.cfg.lock"});

    // Without a path the settings change in memory and nothing reaches the current folder.
    sdl::SettingsFile nowhere("");
    EXPECT_TRUE(nowhere.load().empty());
    EXPECT_EQ(nowhere.change(unusual_settings()), std::nullopt);
    EXPECT_EQ(nowhere.values(), unusual_settings());
    // The one entry is the `config` folder made above; a file written by the object without a path
    // would be a second.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

// What a change in a folder nobody may write to comes to, as an exit status: 0 when the change
// is refused with the file's name, the old file is whole and no temporary is left; 1 otherwise.
int change_in_read_only_folder(const fs::path& path) {
    // As root this runs in a forked child, where a failed expectation would not reach the parent's
    // test result. Each check therefore returns a status instead of using the test macros.
    sdl::SettingsFile file(path.string());
    if (!file.load().empty())
        return 1;
    const std::optional<std::string> failure = file.change(unusual_settings());
    // A failed write does not undo the change in memory: values() must already give the new
    // settings, while the failure names the full path for the user.
    if (!failure || failure->find(path.string()) == std::string::npos ||
        file.values() != unusual_settings())
        return 1;
    if (read_bytes(path) != "volume = 30\n")
        return 1;
    // One entry is the old file alone, with neither a temporary nor a lock beside it.
    return std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()) == 1
               ? 0
               : 1;
}

// Root writes anywhere, so as root the folder belongs to an unprivileged user who tries it.
TEST(WindowSettings, AFolderThatCannotBeWrittenLeavesTheOldFileAndIsTold) {
    constexpr uid_t NOBODY = 65534;
    ScratchDir scratch;
    const fs::path folder = scratch.path() / "kelvox";
    fs::create_directory(folder);
    const fs::path path = folder / "kelvox.cfg";
    write_bytes(path, "volume = 30\n");
    // The effective user is the one that decides file access, hence geteuid and not getuid.
    const bool root = geteuid() == 0;
    if (root) {
        // The other user must be able to pass through the scratch folder, or the child could not
        // even read the old file and would fail for the wrong reason.
        ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(chown(path.c_str(), NOBODY, NOBODY), 0);
    }
    // 0555 takes the right to write from everyone, the owner included, but still lets them enter
    // and read, so load works and only making or replacing a file in the folder fails. It comes
    // after the chown calls so that the owner is settled first. The file keeps its own mode, so
    // this does not stop a write in place; the content checks would show one.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int status = 0;
    if (root) {
        // Once setuid has dropped root there is no way back for that process, so a child does it
        // and the test itself keeps its rights for the steps that follow.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The group goes first, because after setuid the process may no longer change it. _exit
        // leaves without running destructors or exit handlers, so the child does not clean up
        // objects, such as scratch, that the parent still uses. Status 2 means the rights could
        // not be dropped, which keeps it apart from the 1 of a failed check.
        if (child == 0)
            _exit(setgid(NOBODY) == 0 && setuid(NOBODY) == 0 ? change_in_read_only_folder(path)
                                                             : 2);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // WEXITSTATUS has a meaning only for a child that ended by itself, not for one killed by a
        // signal.
        ASSERT_TRUE(WIFEXITED(status));
        status = WEXITSTATUS(status);
    } else {
        status = change_in_read_only_folder(path);
    }
    // Without write permission on the folder its entries could not be removed again.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(status, 0);
    // The parent looks at the file itself, so the result does not rest on the child's status
    // alone.
    EXPECT_EQ(read_bytes(path), "volume = 30\n");
}

TEST(WindowSettings, TheFileIsFoundByOptionThenVariablesThenHome) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        std::string option;
        Environment environment;
        std::string path;
    };
    const Environment all{
        {"KELVOX_CONFIG", "/etc/k.cfg"}, {"XDG_CONFIG_HOME", "/x"}, {"HOME", "/home/p"}};
    // The option wins, then KELVOX_CONFIG, then XDG_CONFIG_HOME, then HOME. A variable that is set
    // but empty counts as unset, so the third row falls through to /x. A relative folder is passed
    // over: with XDG_CONFIG_HOME at `x` the path comes from HOME, and with HOME at `p` there is no
    // path at all. The option may be relative, and `my.cfg` is taken as it stands.
    for (const Case& c : {
             Case{"my.cfg", all, "my.cfg"},
             Case{"", all, "/etc/k.cfg"},
             Case{"", {{"KELVOX_CONFIG", ""}, {"XDG_CONFIG_HOME", "/x"}}, "/x/kelvox/kelvox.cfg"},
             Case{"",
                  {{"XDG_CONFIG_HOME", "x"}, {"HOME", "/home/p"}},
                  "/home/p/.config/kelvox/kelvox.cfg"},
             Case{"", {{"HOME", "/home/p"}}, "/home/p/.config/kelvox/kelvox.cfg"},
             Case{"", {{"HOME", "p"}}, ""},
             Case{"", {}, ""},
         }) {
        SCOPED_TRACE(c.option + " " + c.path);
        // The variables come through a function, so the cases run on a map and the real
        // environment plays no part. A missing name gives nullopt, which stays distinct from a
        // variable set to nothing.
        const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end())
                return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(sdl::settings_path(c.option, lookup), c.path);
    }
}

TEST(WindowSettings, TheMappingFileIsTheSettingsOrBesideTheSettings) {
    // A relative name is joined to the folder of the settings file, not to the current folder; an
    // absolute one is taken unchanged.
    sdl::WindowSettings settings;
    EXPECT_EQ(sdl::gamepad_mappings_path(settings, "/c/kelvox/kelvox.cfg"),
              "/c/kelvox/gamecontrollerdb.txt");
    settings.gamepad_mappings = "pads.txt";
    EXPECT_EQ(sdl::gamepad_mappings_path(settings, "/c/kelvox/kelvox.cfg"), "/c/kelvox/pads.txt");
    settings.gamepad_mappings = "/opt/pads.txt";
    EXPECT_EQ(sdl::gamepad_mappings_path(settings, "/c/kelvox/kelvox.cfg"), "/opt/pads.txt");
}

// Every setting has its entry in the manual: `.B key = values`, then a paragraph that names the
// default (an empty one as "empty").
TEST(WindowSettings, TheManualPageDocumentsEverySettingAndItsDefault) {
    std::ifstream in(KELVOX_MAN_PAGE);
    ASSERT_TRUE(in) << KELVOX_MAN_PAGE;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Erasing one character at the match removes the backslash and leaves the hyphen, so
        // `0\-9` becomes `0-9`. Each turn removes one match, so searching again from the start
        // comes to an end.
        for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-"))
            line.erase(at, 1); // roff's minus sign is the file's hyphen
        lines.push_back(line);
    }
    for (const sdl::SettingInfo& info : sdl::setting_infos()) {
        SCOPED_TRACE(info.key);
        const std::string entry = ".B " + std::string(info.key) + " = " + std::string(info.values);
        // The entire line has to match, so the manual must list the values letter for letter as
        // info.values does.
        const auto found = std::find(lines.begin(), lines.end(), entry);
        ASSERT_NE(found, lines.end()) << entry;
        std::string paragraph;
        // The paragraph ends at the next entry or section, so a default named for the following
        // setting cannot satisfy this one. A space joins the lines to keep words at line ends
        // apart.
        for (auto line = found + 1;
             line != lines.end() && !line->starts_with(".TP") && !line->starts_with(".SH"); ++line)
            paragraph += *line + " ";
        const std::string fallback = sdl::setting_text(info.key, sdl::WindowSettings{});
        EXPECT_NE(paragraph.find("default"), std::string::npos) << paragraph;
        EXPECT_NE(paragraph.find(fallback.empty() ? "empty" : fallback), std::string::npos)
            << paragraph;
    }
}

} // namespace
