#include "platform/sdl/outside_ends.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace sdl {
namespace {

// Long enough for the program to save its files, short enough not to hold up a dying session.
constexpr std::chrono::seconds END_WAIT{3};

volatile std::sig_atomic_t hangup_seen = 0;
std::atomic<OutsideEnds*> armed{nullptr};

extern "C" void on_hangup(int) {
    hangup_seen = 1;
}

// Runs before the exit destroys anything the program's thread uses: registered after them.
extern "C" void on_exit() {
    if (OutsideEnds* ends = armed.exchange(nullptr)) {
        ends->end_program();
    }
}

} // namespace

OutsideEnds::OutsideEnds(SdlBackend& backend) : backend_(backend) {
    static const bool registered = std::atexit(on_exit) == 0;
    (void)registered;
    std::signal(SIGHUP, on_hangup);
    armed = this;
}

OutsideEnds::~OutsideEnds() {
    armed = nullptr;
    std::signal(SIGHUP, SIG_DFL);
}

void OutsideEnds::look() {
    if (hangup_seen != 0) {
        hangup_seen = 0;
        backend_.request_close();
    }
}

void OutsideEnds::program_ended() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    ended_signal_.notify_all();
}

void OutsideEnds::end_program() {
    backend_.request_close();
    std::unique_lock lock(mutex_);
    ended_signal_.wait_for(lock, END_WAIT, [this] { return ended_; });
}

} // namespace sdl
