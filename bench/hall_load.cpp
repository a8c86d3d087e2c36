// GET requests at a steady rate from several keep-alive connections, each paced on its own, for
// the Hall's benchmark: prints "REQUESTS SECONDS MEDIAN_MS P99_MS" of their latencies.
//
// usage: hall_load HOST PORT PATH RATE SECONDS CONNECTIONS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Each connection runs on its own thread with its own client and latency list, and the lists are
// merged as the threads end. Returns 2 for a wrong argument count, and 1 if a request failed or
// none was sent, so figures are printed only for a run without failures.
int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: hall_load HOST PORT PATH RATE SECONDS CONNECTIONS\n", stderr);
        return 2;
    }
    const std::string host = argv[1];
    const int port = std::atoi(argv[2]);
    const std::string path = argv[3];
    const double rate = std::atof(argv[4]);
    const double seconds = std::atof(argv[5]);
    const int connections = std::atoi(argv[6]);
    using Clock = std::chrono::steady_clock;
    // Time between two requests of one connection: at 100 a second over 4 connections it is 0.04
    // s, and their starts lie 0.01 s apart.
    const auto gap = std::chrono::duration<double>(connections / rate);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    std::vector<double> latencies_ms;
    std::mutex mutex;
    int failed = 0;
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        // c is copied because the loop changes it; the rest is captured by reference and outlives
        // the threads, which are joined below.
        threads.emplace_back([&, c] {
            httplib::Client client(host, port);
            client.set_tcp_nodelay(true);
            client.set_keep_alive(true);
            std::vector<double> mine;
            int errors = 0;
            // The connections' requests interleave evenly.
            auto next = start + std::chrono::duration_cast<Clock::duration>(gap * c / connections);
            // next moves by a fixed gap whatever the answer took. After a slow answer sleep_until
            // returns at once, and requests follow back to back until the schedule is caught up.
            while (next < end) {
                std::this_thread::sleep_until(next);
                const auto sent = Clock::now();
                const httplib::Result answer = client.Get(path);
                if (!answer || answer->status != 200)
                    ++errors;
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                next += std::chrono::duration_cast<Clock::duration>(gap);
            }
            // Taken once per thread, after its last request, so that waiting for the lock never
            // falls into a measured latency.
            const std::lock_guard lock(mutex);
            latencies_ms.insert(latencies_ms.end(), mine.begin(), mine.end());
            failed += errors;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies_ms.begin(), latencies_ms.end());
    if (latencies_ms.empty() || failed > 0) {
        std::fprintf(stderr, "hall_load: %d of %zu requests failed\n", failed, latencies_ms.size());
        return 1;
    }
    const double median = latencies_ms[latencies_ms.size() / 2];
    // Of 200 sorted latencies this takes index 198, the second largest.
    const double p99 =
        latencies_ms[std::min(latencies_ms.size() - 1, latencies_ms.size() * 99 / 100)];
    std::printf("%zu %.2f %.3f %.3f\n", latencies_ms.size(), took, median, p99);
    return 0;
}
