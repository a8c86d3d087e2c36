#include "platform/failure_report.h"

#include <cstdio>

namespace pc {

void report_failure(const std::string& line) {
    std::fprintf(stderr, "kelvox: %s\n", line.c_str());
}

} // namespace pc
