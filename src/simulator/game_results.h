// The games of a run as a machine reads them: one JSON line per game that ended, with its score,
// its level and the name typed at the Top Forty's name entry (null when it entered no table).
#pragma once

#include <ostream>

namespace simulator {

// Sees the games through the game hook's events, called by whoever watches the program.
class GameResults {
  public:
    explicit GameResults(std::ostream& out) : out_(out) {}
    // Keeps the table as it stands, to find the entry the game will make.
    void game_started();
    // Writes the line of the game just ended, its name entry done.
    void game_ended();
    // The program ended: a game whose name entry a close cut short still counts with the name
    // typed so far, as the table keeps it; a game cut short before its end does not.
    void program_ended();

  private:
    void write_line();

    std::ostream& out_;
    bool in_game_ = false;
    long games_ = 0;
};

} // namespace simulator
