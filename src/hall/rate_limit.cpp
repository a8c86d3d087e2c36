#include "hall/rate_limit.h"

namespace hall {

bool RateLimit::allow(const std::string& address, std::chrono::steady_clock::time_point now) {
    const auto since = now - std::chrono::minutes(1);
    std::lock_guard lock(mutex_);
    // Addresses quiet for a minute are forgotten, so that the map stays small.
    for (auto it = sent_.begin(); it != sent_.end();) {
        while (!it->second.empty() && it->second.front() <= since)
            it->second.pop_front();
        it = it->second.empty() ? sent_.erase(it) : std::next(it);
    }
    std::deque<std::chrono::steady_clock::time_point>& times = sent_[address];
    if (int(times.size()) >= per_minute_)
        return false;
    times.push_back(now);
    return true;
}

} // namespace hall
