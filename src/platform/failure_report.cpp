#include "platform/failure_report.h"

#include <cstdio>
#include <mutex>

namespace pc {

namespace {

std::mutex notice_lock;
std::string notice;

} // namespace

void report_failure(const std::string& line) {
    std::fprintf(stderr, "kelvox: %s\n", line.c_str());
}

void report_failure_in_window(const std::string& line) {
    report_failure(line);
    const std::lock_guard<std::mutex> held(notice_lock);
    notice = line;
}

std::string window_notice() {
    const std::lock_guard<std::mutex> held(notice_lock);
    return notice;
}

} // namespace pc
