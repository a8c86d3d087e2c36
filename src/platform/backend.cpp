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

// Both adapters, no input, no sound: time simply jumps to each deadline.
class DefaultBackend final : public Backend {
  public:
    bool has_adapter(Adapter) override { return true; }
    void wait_until(Nanoseconds deadline) override { advance_clock_to(deadline); }
    void poll_input() override {}
    void speaker_event(const SpeakerEvent&) override {}
};

} // namespace

Backend* installed_backend = nullptr;

Backend& default_backend() {
    static DefaultBackend instance;
    return instance;
}

// nullptr puts the default backend back.
void install_backend(Backend* new_backend) {
    installed_backend = new_backend;
}

} // namespace pc
