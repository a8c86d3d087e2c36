// A recording played back from any text: refused by a ScriptError naming a line, or delivered
// look by look until it closes, leaves the run, or runs out; nothing else ends it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input_watch.h"
#include "platform/power_on.h"
#include "platform/process.h"
#include "platform/recording_replay.h"

namespace {

constexpr int LEFT_STATUS = 2;
// Looks made for one input at most, so that a recording of far looks ends soon.
constexpr std::uint64_t MOST_LOOKS = 10000;

class ReplayBackend final : public pc::Backend {
  public:
    explicit ReplayBackend(pc::RecordingReplay& replay) : replay_(replay) {}
    bool has_adapter(pc::Adapter) override { return true; }
    void wait_until(pc::Nanoseconds deadline) override { pc::advance_clock_to(deadline); }
    void poll_input() override { replay_.drain_into_pc(); }
    void speaker_event(const pc::SpeakerEvent&) override {}

  private:
    pc::RecordingReplay& replay_;
};

// Goes to each `at` in turn: its time, then looks up to its look.
void play(const pc::Script& lines) {
    std::uint64_t looks_left = MOST_LOOKS;
    for (pc::ScriptCursor cursor(lines); !cursor.at_end(); cursor.advance()) {
        const pc::ScriptLine& line = cursor.line();
        if (line.command != pc::Command::AT)
            continue;
        pc::advance_clock_to(line.at_ns);
        do {
            if (looks_left-- == 0)
                return;
            pc::look_at_input();
        } while (pc::input_looks() < line.look);
    }
    pc::look_at_input();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pc::Script lines;
    try {
        lines = pc::parse_script(text);
        pc::RecordingReplay probe(lines, LEFT_STATUS); // refuses what a recording does not hold
    } catch (const pc::ScriptError&) {
        return 0;
    }
    pc::power_on();
    pc::RecordingReplay replay(lines, LEFT_STATUS);
    ReplayBackend backend(replay);
    pc::install_backend(&backend);
    try {
        play(lines);
    } catch (const pc::ProgramExit& exit) {
        if (exit.status != pc::EXIT_DONE && exit.status != LEFT_STATUS)
            std::abort();
    }
    pc::install_backend(nullptr);
    return 0;
}
