// The backend of the tests: emulated time only, adapters to choose, input scripted at given
// times, the speaker recorded, a hook at every wait.
#pragma once

#include <functional>
#include <vector>

#include "platform/backend.h"

namespace test {

class ScriptedBackend : public pc::Backend {
  public:
    // fn runs once emulated time has reached at_ns (at the next poll or wait).
    void at(pc::Nanoseconds at_ns, std::function<void()> fn);

    bool has_adapter(pc::Adapter adapter) override {
        return adapter == pc::Adapter::EGA ? ega : cga;
    }
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override;
    void speaker_event(const pc::SpeakerEvent& event) override { speaker.push_back(event); }

    bool ega = true;
    bool cga = true;
    // A wait past this throws ProgramExit{-1}, so a test of a loop that never ends fails.
    pc::Nanoseconds time_limit_ns = ~pc::Nanoseconds{0};
    // Called at the start of every wait, with the time it will end.
    std::function<void(pc::Nanoseconds deadline)> on_wait;
    // Called at the start of every look at input.
    std::function<void()> on_poll;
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

// Installs backend (or the default) and switches the emulated PC on afresh.
void reset_emulated_pc(pc::Backend* backend);

} // namespace test
