// What recording costs the program's thread: the time from an input event reaching the emulated
// PC to its return, with the recorder watching and without; and how soon the line is in the file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input_recorder.h"
#include "platform/power_on.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int EVENTS = 20000;
constexpr int LATENCY_PROBES = 200;

double ns_between(Clock::time_point a, Clock::time_point b) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count());
}

// Each event on its own look, as a player's keys come: a keystroke taken out again at once.
std::vector<double> event_costs_ns() {
    std::vector<double> costs;
    costs.reserve(EVENTS);
    for (int i = 0; i < EVENTS; ++i) {
        pc::advance_clock_to(pc::now_ns() + pc::NS_PER_MS);
        pc::look_at_input();
        const Clock::time_point start = Clock::now();
        pc::keyboard_push({'8', 0x48});
        pc::keyboard_set_shift_state(i % 2 == 0 ? pc::SHIFT_RIGHT : 0);
        costs.push_back(ns_between(start, Clock::now()) / 2);
        pc::reset_keyboard();
    }
    std::sort(costs.begin(), costs.end());
    return costs;
}

void print_costs(const char* what, const std::vector<double>& costs) {
    std::printf("%-34s median %6.0f ns, 99%% %6.0f ns, max %8.0f ns\n", what,
                costs[costs.size() / 2], costs[costs.size() * 99 / 100], costs.back());
}

} // namespace

int main() {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelvox-bench.txt";
    pc::power_on();
    print_costs("one event, no recorder:", event_costs_ns());

    std::vector<double> until_in_file;
    {
        pc::InputRecorder recorder;
        if (!recorder.open(file.string(), {"bench"})) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        pc::watch_input(&recorder);
        print_costs("one event, recorded:", event_costs_ns());
        // A lone keystroke, then the file watched until its line has landed.
        for (int i = 0; i < LATENCY_PROBES; ++i) {
            const std::uintmax_t size = std::filesystem::file_size(file);
            pc::advance_clock_to(pc::now_ns() + pc::NS_PER_MS);
            pc::look_at_input();
            const Clock::time_point start = Clock::now();
            pc::keyboard_push({'8', 0x48});
            while (std::filesystem::file_size(file) == size) {
            }
            until_in_file.push_back(ns_between(start, Clock::now()));
            pc::reset_keyboard();
        }
        pc::watch_input(nullptr);
    }
    std::sort(until_in_file.begin(), until_in_file.end());
    print_costs("a keystroke until in the file:", until_in_file);
    std::printf("%d events written, %ju bytes\n", 2 * EVENTS + LATENCY_PROBES,
                std::filesystem::file_size(file));
    std::filesystem::remove(file);
    return 0;
}
