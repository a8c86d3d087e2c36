// The installed backend, and the silent one that stands in until a real one is installed.
#include "platform/backend.h"

namespace pc {

std::optional<std::string> Backend::environment(const std::string&) {
    return std::nullopt;
}

std::string Backend::program_folder() {
    return {};
}

namespace {

// Both adapters, no input, no sound: time simply jumps to each deadline, unasked.
class DefaultBackend final : public Backend {
  public:
    constexpr DefaultBackend() { quiet_until_ns_ = UINT64_MAX; }
    bool has_adapter(Adapter) override { return true; }
    void wait_until(Nanoseconds deadline) override { advance_clock_to(deadline); }
    void poll_input() override {}
    void speaker_event(const SpeakerEvent&) override {}
};

constinit DefaultBackend default_backend;

} // namespace

constinit Backend* installed_backend = &default_backend;

void install_backend(Backend* new_backend) {
    installed_backend = new_backend != nullptr ? new_backend : &default_backend;
}

} // namespace pc
