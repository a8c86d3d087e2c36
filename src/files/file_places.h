// Where the game's files live. Started in a folder that holds the adapter's shape file, the game
// keeps everything in that current folder, as it always has. Started anywhere else (an installed
// game, a desktop launcher), it reads the shape files from its data folder beside the executable
// and keeps kelvox.t40, kelvox.joy and screenshots in the per-user folder ($XDG_DATA_HOME/kelvox,
// else ~/.local/share/kelvox, made with mode 0700), which it makes its current folder. A host
// that gives no environment (the simulator) keeps everything in the current folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ShapeFileSearch {
    std::optional<std::string> path;    // the shape file to read, when one was found
    std::vector<std::string> looked_in; // the folders searched, in order, absolute
};

// Finds the shape file called name and, when it is not in the current folder, moves to the
// per-user folder; when that cannot be made, entered or written to (or HOME names none), it
// stays put and says so once, on standard error and in the window, naming where the files go.
ShapeFileSearch settle_file_places(const std::string& name);
