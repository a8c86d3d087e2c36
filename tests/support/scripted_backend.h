// A backend for tests: emulated time only, input scripted at given times, speaker recorded.
#pragma once

#include <functional>
#include <vector>

#include "platform/backend.h"

namespace test {

class ScriptedBackend : public pc::Backend {
  public:
    // fn runs once emulated time has reached at_ns (at the next poll or wait).
    void at(pc::Nanoseconds at_ns, std::function<void()> fn);

    bool has_adapter(pc::Adapter) override { return true; }
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override;
    void speaker_event(const pc::SpeakerEvent& event) override { speaker.push_back(event); }

    // A wait past this throws ProgramExit{-1}, so a test of a loop that never ends fails.
    pc::Nanoseconds time_limit_ns = ~pc::Nanoseconds{0};
    std::vector<pc::SpeakerEvent> speaker;
    int polls = 0;
    int waits = 0;

  private:
    struct Action {
        pc::Nanoseconds at_ns;
        std::function<void()> fn;
    };
    void run_due(pc::Nanoseconds until_ns);
    std::vector<Action> script_;
};

// Puts every service of the emulated PC back to power-on and installs backend (or the default).
void reset_emulated_pc(pc::Backend* backend);

} // namespace test
