// The benchmarks' stopwatch: host time per call of a function, over several calls.
#pragma once

#include <chrono>

template <typename Fn> double microseconds_each(int repeats, Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        fn();
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / repeats;
}
