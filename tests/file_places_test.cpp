// Where the game's files live: the current folder when it holds the shape file, else the data
// folder beside the executable and the per-user folder, as the host's environment gives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "files/file_places.h"
#include "files/top_forty.h"
#include "platform/backend.h"
#include "platform/failure_report.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"

namespace fs = std::filesystem;

namespace {

// Taken by the permission reset that may meet a missing folder. The overload with an error code
// does not throw, and the result is not looked at.
std::error_code ignore_error;

// A host that hands the program an environment and the executable's folder.
class HostBackend : public test::ScriptedBackend {
  public:
    // An unset variable is told as nullopt, which keeps it apart from one set to an empty string.
    std::optional<std::string> environment(const std::string& name) override {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    }
    std::string program_folder() override { return program; }

    std::map<std::string, std::string> variables;
    std::string program;
};

// What exists before the search. The defaults describe a host with no shape file and neither
// variable set, so a case names only what it adds.
struct Layout {
    bool shape_here = false;
    bool shape_installed = false; // in the data folder DATA_FROM_PROGRAM of the executable
    bool shape_beside_program = false;
    std::optional<std::string> home = std::nullopt; // relative to the scratch folder when given
    std::optional<std::string> data_home =
        std::nullopt; // absolute below the scratch folder unless it starts "."
};

struct Case {
    const char* name;
    Layout layout;
    bool found;
    const char* shape_path;  // below the scratch folder, "" when found in the current folder
    const char* user_folder; // the current folder afterwards, below the scratch folder
};

unsigned mode_of(const fs::path& path) {
    // Zeroed first, so a path that cannot be read gives mode 0, which matches none of the expected
    // modes.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777u;
}

// Makes the missing folders above the file too. The tests ask only where the file is, so its
// content does not matter.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    write_bytes(path, "shapes");
}

class FilePlaces : public ::testing::Test {
  protected:
    // The backend is handed over by pointer to a member, so TearDown has to uninstall it before
    // the fixture is destroyed.
    void SetUp() override { pc::install_backend(&host); }
    void TearDown() override { pc::install_backend(nullptr); }

    // Lays out the folders below the scratch folder: here/ is the current folder, prefix/bin
    // holds the executable.
    void lay_out(const Layout& layout) {
        const fs::path root = scratch->path();
        fs::create_directories(root / "here");
        fs::create_directories(root / "prefix/bin");
        // The program's folder is given with its trailing slash.
        host.program = (root / "prefix/bin/").string();
        if (layout.shape_here)
            touch(root / "here/kelvox.ega");
        // The constant is a path relative to the executable's folder. From prefix/bin it leads to
        // prefix/share/kelvox, as the expected paths show.
        if (layout.shape_installed)
            touch(root / "prefix/bin" / KELVOX_DATA_FROM_PROGRAM / "kelvox.ega");
        if (layout.shape_beside_program)
            touch(root / "prefix/bin/kelvox.ega");
        // A variable the layout leaves out is not touched, so it stays unset only if the map was
        // cleared after the case before.
        if (layout.home)
            host.variables["HOME"] = (root / *layout.home).string();
        // A value starting with "." is passed on as it is, the one way for a case to give a
        // relative XDG_DATA_HOME. Thus "xdg" becomes an absolute path below the scratch folder and
        // "./xdg" stays relative.
        if (layout.data_home)
            host.variables["XDG_DATA_HOME"] = layout.data_home->starts_with(".")
                                                  ? *layout.data_home
                                                  : (root / *layout.data_home).string();
        // The search starts from the current folder, so this has to come before
        // settle_file_places.
        fs::current_path(root / "here");
    }

    // Optional so that a loop can replace it: emplace destroys the old folder before it makes the
    // next. A test with a single layout uses the one made here.
    std::optional<ScratchDir> scratch{std::in_place};
    HostBackend host;
};

TEST_F(FilePlaces, TheShapeFileDecidesWhereTheOtherFilesLive) {
    const std::vector<Case> cases = {
        {"shape file in the current folder",
         {.shape_here = true, .shape_installed = true, .home = "home"},
         true,
         "",
         "here"},
        {"installed, HOME",
         {.shape_installed = true, .home = "home"},
         true,
         "prefix/share/kelvox/kelvox.ega",
         "home/.local/share/kelvox"},
        {"installed, XDG_DATA_HOME first",
         {.shape_installed = true, .home = "home", .data_home = "xdg"},
         true,
         "prefix/share/kelvox/kelvox.ega",
         "xdg/kelvox"},
        {"relative XDG_DATA_HOME is ignored",
         {.shape_installed = true, .home = "home", .data_home = "./xdg"},
         true,
         "prefix/share/kelvox/kelvox.ega",
         "home/.local/share/kelvox"},
        {"build tree: beside the executable",
         {.shape_beside_program = true, .home = "home"},
         true,
         "prefix/bin/kelvox.ega",
         "home/.local/share/kelvox"},
        {"no HOME: stays in the current folder",
         {.shape_installed = true},
         true,
         "prefix/share/kelvox/kelvox.ega",
         "here"},
        {"nowhere", {.home = "home"}, false, "", "here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.emplace(); // each case in folders of its own
        host.variables.clear();
        lay_out(c.layout);
        const fs::path root = scratch->path();
        // Besides returning the path, the call moves the process to the folder for the other
        // files, so the current folder is part of its result.
        const ShapeFileSearch search = settle_file_places("kelvox.ega");
        ASSERT_EQ(search.path.has_value(), c.found);
        if (c.found) {
            // A shape file found in the current folder is returned by its bare name, not as an
            // absolute path.
            const fs::path expected =
                *c.shape_path == '\0' ? fs::path("kelvox.ega") : root / c.shape_path;
            // Both sides are normalised, since the path to the data folder may be joined from the
            // executable's folder with ".." in it.
            EXPECT_EQ(fs::path(*search.path).lexically_normal(), expected.lexically_normal());
        }
        EXPECT_EQ(fs::current_path(), root / c.user_folder);
        if (std::string(c.user_folder) != "here") {
            // A folder the search had to make is open to its owner alone.
            EXPECT_EQ(mode_of(root / c.user_folder), 0700u);
        } else {
            // Staying must leave no trace, even where HOME is set: with the shape file in the
            // current folder, and with none found at all.
            EXPECT_FALSE(fs::exists(root / "home/.local")) << "a per-user folder was made";
        }
        if (!c.found) {
            // The order is the order of the search: the current folder, the installed data folder,
            // the executable's own.
            const std::vector<std::string> looked_in = {(root / "here").string(),
                                                        (root / "prefix/share/kelvox").string(),
                                                        (root / "prefix/bin").string()};
            EXPECT_EQ(search.looked_in, looked_in);
        }
    }
}

TEST_F(FilePlaces, AnExistingUserFolderKeepsItsMode) {
    lay_out({.shape_installed = true, .home = "home"});
    const fs::path user = scratch->path() / "home/.local/share/kelvox";
    fs::create_directories(user);
    // Set explicitly, since the mode create_directories gives depends on the umask. It must differ
    // from 0700, or a mode changed by mistake would not show.
    fs::permissions(user, fs::perms(0755));
    ASSERT_TRUE(settle_file_places("kelvox.ega").path);
    EXPECT_EQ(fs::current_path(), user);
    EXPECT_EQ(mode_of(user), 0755u);
}

// The Top Forty follows: created in the per-user folder, nothing in the folder started from.
TEST_F(FilePlaces, TheTopFortyIsMadeInTheUserFolder) {
    lay_out({.shape_installed = true, .home = "home"});
    ASSERT_TRUE(settle_file_places("kelvox.ega").path);
    // Called after the search, because the table's file goes to whatever folder is then current.
    load_top_forty();
    EXPECT_TRUE(fs::is_regular_file(scratch->path() / "home/.local/share/kelvox/kelvox.t40"));
    // The layout puts no shape file in here/, so anything found there was written by the calls
    // above.
    EXPECT_TRUE(fs::is_empty(scratch->path() / "here"));
}

// A per-user folder that fails in one way, and the reason the player is told. The shape file is
// found in each case, so only the place of the written files is at stake.
struct Unusable {
    const char* what;
    Layout layout;
    std::function<void(const fs::path& root)> spoil; // done below the scratch folder
    const char* folder; // the per-user folder that cannot be used, or none
    std::string why;    // the line's start after the folder; its rest names the current folder
};

TEST_F(FilePlaces, AnUnusableUserFolderIsToldOnceNamingWhereTheFilesGo) {
    // Without write permission nothing can be created inside. Put on xdg it stops the making of
    // xdg/kelvox. Put on xdg/kelvox itself, the folder exists and only files in it are refused.
    const auto read_only = [](const fs::path& folder) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0555));
    };
    const std::vector<Unusable> cases = {
        {"XDG_DATA_HOME a file",
         {.shape_installed = true, .home = "home", .data_home = "xdg"},
         [](const fs::path& root) { write_bytes(root / "xdg", "not a folder"); },
         "xdg/kelvox",
         "Not a directory"},
        {"XDG_DATA_HOME read-only",
         {.shape_installed = true, .home = "home", .data_home = "xdg"},
         [&](const fs::path& root) { read_only(root / "xdg"); },
         "xdg/kelvox",
         "Permission denied"},
        {"the user folder read-only",
         {.shape_installed = true, .home = "home", .data_home = "xdg"},
         [&](const fs::path& root) { read_only(root / "xdg/kelvox"); },
         "xdg/kelvox",
         "Permission denied"},
        {"HOME unset",
         {.shape_installed = true},
         nullptr,
         nullptr,
         "no per-user folder: HOME is not set"},
        {"HOME relative",
         {.shape_installed = true},
         nullptr,
         nullptr,
         "no per-user folder: HOME (home) is no absolute path"},
    };
    std::string unchecked;
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.what);
        scratch.emplace();
        host.variables.clear();
        lay_out(c.layout);
        const fs::path root = scratch->path();
        // Set here because lay_out would turn the layout's home into an absolute path.
        if (std::string(c.what) == "HOME relative")
            host.variables["HOME"] = "home";
        if (c.spoil)
            c.spoil(root);
        // Root may write in spite of the permission bits, so these cases cannot fail as expected.
        // They are noted and passed over.
        if (c.why == "Permission denied" && ::geteuid() == 0) {
            unchecked += std::string(unchecked.empty() ? "" : ", ") + c.what;
            continue;
        }
        // With a folder, the message names it before the system's reason. Without one, the reason
        // is the whole first part.
        const std::string why =
            c.folder ? "cannot use " + (root / c.folder).string() + ": " + c.why : c.why;
        const std::string expected = why + "; the Top Forty and the calibration are kept in " +
                                     (root / "here").string() + " instead";
        testing::internal::CaptureStderr();
        ASSERT_TRUE(settle_file_places("kelvox.ega").path);
        // The whole of stderr is compared, so a message told twice fails too. The window's notice
        // is the same sentence without the program's name and the line end.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "kelvox: " + expected + "\n");
        EXPECT_EQ(pc::window_notice(), expected);
        EXPECT_EQ(fs::current_path(), root / "here");
        // Gives the owner full rights again before the scratch folder is replaced. The two HOME
        // cases have no xdg, which is why the error is ignored.
        fs::permissions(root / "xdg", fs::perms::owner_all, ignore_error);
    }
    // The skipped cases leave the test passing, so their names are printed to keep the gap
    // visible.
    if (!unchecked.empty())
        std::printf("unchecked, as this user writes even there: %s\n", unchecked.c_str());
}

// The simulator's backend gives no environment: everything stays in the current folder.
TEST(FilePlacesWithoutHost, TheCurrentFolderIsAllThereIs) {
    // A plain test without the fixture, so no HostBackend is installed. The scratch folder is the
    // current one while it exists.
    ScratchDir scratch;
    const ShapeFileSearch search = settle_file_places("kelvox.ega");
    EXPECT_FALSE(search.path);
    // Only one place is listed: without a program folder there is neither an installed data folder
    // nor one beside the executable to look in.
    EXPECT_EQ(search.looked_in, std::vector<std::string>{scratch.path().string()});
    EXPECT_EQ(fs::current_path(), scratch.path());
}

} // namespace
