// Lets go of a reader stuck on a FIFO, so that a load that blocks fails its test instead of
// hanging it.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Opens the FIFO's other end when a reader is still on it after two seconds.
class FifoUnblocker {
  public:
    explicit FifoUnblocker(std::string path)
        : thread_([this, path] {
              const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
              while (!done_ && std::chrono::steady_clock::now() < give_up)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              while (!done_) {
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      blocked_ = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~FifoUnblocker() { stop(); }
    // True when a reader had to be let go.
    bool stop() {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return blocked_;
    }

  private:
    std::atomic<bool> done_ = false;
    std::atomic<bool> blocked_ = false;
    std::thread thread_;
};
