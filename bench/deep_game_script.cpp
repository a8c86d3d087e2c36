// Writes a script of one long game for the Hall's benchmark: the diving bot plays from the menu
// until MINUTES of game time have passed (default 10), then Ctrl and Alt end the game and the
// name "Diver" is typed at name entry. Run in a folder holding the shape files; the table there
// decides whether the game earns a place.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deep_diver.h"
#include "platform/clock.h"
#include "simulator/simulation.h"

namespace {

constexpr const char* TO_A_GAME = "wait 8000\nkey Space\nuntil-text \"Exit The Program\"\n"
                                  "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";
constexpr pc::Nanoseconds NS_PER_MINUTE = 60'000 * pc::NS_PER_MS;

} // namespace

int main(int argc, char** argv) {
    const long minutes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
    bench::DeepDiver diver;
    pc::Nanoseconds started_ns = 0;
    long last_tick = 0;
    simulator::SimulationOptions options;
    options.words = {"EGA"};
    options.script = std::string(TO_A_GAME) + "until-tick 1000000 100000000\n";
    options.after_tick = [&](long tick) {
        if (tick == 1)
            started_ns = pc::now_ns();
        if (pc::now_ns() - started_ns < pc::Nanoseconds(minutes) * NS_PER_MINUTE) {
            diver.after_tick(tick);
            last_tick = tick;
        }
    };
    options.max_seconds = std::uint64_t(minutes) * 60 * 4;
    simulator::run_simulation(options);
    std::printf("%s%suntil-tick %ld\ndown Ctrl\ndown Alt\nuntil-text \"PLAYER'S NAME\"\nup Ctrl\n"
                "up Alt\ntype Diver\nkey Enter\nuntil-text \"Exit The Program\"\nclose\n",
                TO_A_GAME, diver.script(last_tick).c_str(), last_tick);
    return 0;
}
