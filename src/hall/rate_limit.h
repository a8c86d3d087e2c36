// At most a number of submissions a minute from one address, counted over the last 60 seconds.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace hall {

class RateLimit {
  public:
    explicit RateLimit(int per_minute) : per_minute_(per_minute) {}
    // True when address may send one more now, which is then counted.
    bool allow(const std::string& address, std::chrono::steady_clock::time_point now);

  private:
    int per_minute_;
    std::mutex mutex_;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> sent_;
};

} // namespace hall
