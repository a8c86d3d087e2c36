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
    // The keys pressed so far as script lines: "until-tick N" then "key D", in order.
    std::string script() const;

  private:
    std::vector<std::pair<long, char>> keys_; // tick, digit
};

} // namespace bench
