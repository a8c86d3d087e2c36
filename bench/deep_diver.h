// A player for benchmarks that dives: at the end of each tick it steers toward the quickest way
// down the levels it can see, and remembers its keys as a script that plays the same game again.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

class DeepDiver {
  public:
    // Reads the board of the game in play after tick number tick and presses a keypad digit
    // when the worm should turn.
    void after_tick(long tick);
    // The keys pressed up to tick last as script lines: "until-tick N" then "key KPd", in order.
    // With pauses, Left Shift is also held through each tick that follows a level descended, so
    // that the game takes every pause it allows; pauses change nothing else, the board's
    // course included.
    std::string script(long last, bool pauses = false) const;
    // The tick the bot's game ended with (its last), and the level it reached.
    long ticks() const { return ticks_; }

  private:
    std::vector<std::pair<long, char>> keys_; // tick, digit
    std::vector<long> descents_;              // ticks that took the worm down a level or more
    long ticks_ = 0;
    int level_ = 1;
};

} // namespace bench
