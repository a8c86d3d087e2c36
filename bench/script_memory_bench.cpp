// The peak memory of reading a script: ten million lines of a plain script and of a recording,
// streamed in without a file, and /dev/zero, each read in a child process of its own whose peak
// resident size the kernel reports.
#include <cstdio>
#include <fstream>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/script.h"

namespace {

constexpr long TEN_MILLION = 10'000'000;

// Lines made as they are read: the text of the script never lies in memory whole.
class MadeLines : public std::streambuf {
  public:
    MadeLines(long count, std::function<std::string(long)> line)
        : count_(count), line_(std::move(line)) {}

  protected:
    int_type underflow() override {
        if (made_ == count_)
            return traits_type::eof();
        text_ = line_(made_++);
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_[0]);
    }

  private:
    long count_;
    long made_ = 0;
    std::function<std::string(long)> line_;
    std::string text_;
};

void measure(const char* label, const std::function<void()>& read) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        read();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("%-28s peak resident %8.1f MB\n", label, double(usage.ru_maxrss) / 1024.0);
}

void parse(std::istream& in) {
    try {
        const pc::Script script = pc::parse_script(in);
        std::printf("  %zu commands read\n", script.size());
    } catch (const pc::ScriptError& error) {
        std::printf("  refused: %s\n", error.what());
    }
}

} // namespace

int main() {
    measure("nothing read (the process)", [] {});
    measure("10 M lines of wait", [] {
        MadeLines lines(TEN_MILLION, [](long) { return std::string("wait 10\n"); });
        std::istream in(&lines);
        parse(in);
    });
    measure("10 M lines of a recording", [] {
        MadeLines lines(TEN_MILLION, [](long i) {
            return i % 2 == 0 ? "at " + std::to_string(20'000'000'000 + i * 54'925'000) + " " +
                                    std::to_string(i * 3 + 1) + "\n"
                              : std::string("keycode 54 77\n");
        });
        std::istream in(&lines);
        parse(in);
    });
    measure("/dev/zero", [] {
        std::ifstream in("/dev/zero", std::ios::binary);
        parse(in);
    });
}
