/*
 * Writes each failure line to standard error and, when it is meant for the window or the flag is
 * set, keeps it as the one notice, where a newer line replaces the older.
 */
#include "platform/failure_report.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace pc {

namespace {

std::mutex notice_lock;
std::string notice;
std::atomic<bool> every_failure_to_window{false};

void become_notice(const std::string& line) {
    const std::lock_guard<std::mutex> held(notice_lock);
    notice = line;
}

} // namespace

void report_failure(const std::string& line) {
    std::fprintf(stderr, "kelvox: %s\n", line.c_str());
    if (every_failure_to_window) {
        become_notice(line);
    }
}

void failures_to_window() {
    every_failure_to_window = true;
}

void report_failure_in_window(const std::string& line) {
    std::fprintf(stderr, "kelvox: %s\n", line.c_str());
    become_notice(line);
}

// Returns a copy made under the lock, so a later notice cannot change it.
std::string window_notice() {
    const std::lock_guard<std::mutex> held(notice_lock);
    return notice;
}

} // namespace pc
