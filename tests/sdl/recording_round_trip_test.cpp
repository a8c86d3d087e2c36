// A recording written by the recorder and played back by the window's replay gives the emulated
// PC the same input at the same looks; a faulty or foreign recording is refused by its line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input_recorder.h"
#include "platform/process.h"
#include "platform/recording_replay.h"
#include "platform/script.h"
#include "platform/sdl/session_options.h"
#include "support/scratch_dir.h"
#include "support/script_lines.h"

namespace {

// The window's status for a replay that has left its recording.
constexpr int LEFT_STATUS = 2;

// Every input event seen, with its moment, as one line of text.
class EventLog final : public pc::InputWatcher {
  public:
    void input_received(const pc::InputEvent& event) override {
        std::ostringstream line;
        line << pc::now_ns() << " " << pc::input_looks() << " ";
        switch (event.kind) {
        case pc::InputEvent::Kind::KEYSTROKE:
            line << "key " << int(event.key.ascii) << " " << int(event.key.scan);
            break;
        case pc::InputEvent::Kind::SHIFT_STATE:
            line << "shift " << int(event.shift_bits);
            break;
        case pc::InputEvent::Kind::JOYSTICK:
            line << "stick " << event.stick.connected << " " << event.stick.x << " "
                 << event.stick.y << " " << event.stick.button1 << event.stick.button2;
            break;
        case pc::InputEvent::Kind::CLOSE:
            line << "close";
            break;
        }
        lines.push_back(line.str());
    }
    std::vector<std::string> lines;
};

// Passes both watchers every event: the log and the recorder.
class BothWatchers final : public pc::InputWatcher {
  public:
    BothWatchers(pc::InputWatcher& a, pc::InputWatcher& b) : a_(a), b_(b) {}
    void input_received(const pc::InputEvent& event) override {
        a_.input_received(event);
        b_.input_received(event);
    }

  private:
    pc::InputWatcher& a_;
    pc::InputWatcher& b_;
};

// Time only moves when told; each look drains the replay when one is set.
class LookBackend final : public pc::Backend {
  public:
    bool has_adapter(pc::Adapter) override { return true; }
    void wait_until(pc::Nanoseconds deadline) override { pc::advance_clock_to(deadline); }
    void poll_input() override {
        if (replay != nullptr)
            replay->drain_into_pc();
    }
    void speaker_event(const pc::SpeakerEvent&) override {}
    pc::RecordingReplay* replay = nullptr;
};

// One moment of a session: time moves on, the program looks, then input arrives in that look.
struct Step {
    pc::Nanoseconds advance_ns;
    int looks;
    std::function<void()> input;
};

void keys(int count, std::uint8_t ascii, std::uint8_t scan) {
    for (int i = 0; i < count; ++i)
        pc::keyboard_push({ascii, scan});
}

void stick(bool connected, float x, float y, bool b1, bool b2) {
    pc::set_joystick({.connected = connected, .x = x, .y = y, .button1 = b1, .button2 = b2});
}

struct SessionCase {
    const char* name;
    std::vector<Step> steps;
};

const std::vector<SessionCase>& sessions() {
    static const std::vector<SessionCase> cases = {
        {"keystrokes at one look and the next",
         {{1000, 1, [] { keys(2, '8', 0x48); }},
          {0, 1, [] { keys(1, 0, 0x50); }},
          {123456789, 3, [] { keys(1, 13, 0x1C); }}}},
        {"a full buffer drops the sixteenth keystroke", {{5, 1, [] { keys(16, 'a', 0x1E); }}}},
        {"shift-state bytes, locks included",
         {{7, 1, [] { pc::keyboard_set_shift_state(0x21); }},
          {0, 1, [] { pc::keyboard_set_shift_state(0x0C); }},
          {1, 2, [] { pc::keyboard_set_shift_state(0xF0); }}}},
        {"a joystick plugged in, moved, its buttons, pulled out and in again",
         {{10, 1, [] { stick(true, 0.333333343f, -1.0f, false, false); }},
          {10, 1, [] { stick(true, -0.000030518509f, 1.0f, false, true); }},
          {10, 1, [] { stick(true, -0.000030518509f, 1.0f, true, false); }},
          {10, 1, [] { stick(false, 0.0f, 0.0f, false, false); }},
          {10, 1, [] { stick(true, 0.0f, 0.0f, true, false); }}}},
        {"the close",
         {{40, 2, [] { keys(1, 'x', 0x2D); }},
          {0, 1, [] { pc::note_input({.kind = pc::InputEvent::Kind::CLOSE}); }}}},
    };
    return cases;
}

void power_on() {
    pc::reset_clock();
    pc::reset_input_looks();
    pc::reset_keyboard();
    pc::reset_gameport();
}

// The PC's input as a program would find it after each step.
std::string state_after_step() {
    const pc::JoystickState s = pc::joystick();
    std::ostringstream line;
    line << pc::now_ns() << " " << pc::input_looks() << " shift " << int(pc::keyboard_shift_state())
         << " keys " << pc::keyboard_buffered() << " stick " << s.connected << " " << s.x << " "
         << s.y << " " << s.button1 << s.button2;
    return line.str();
}

std::vector<std::string> run_steps(const std::vector<Step>& steps, bool apply_input,
                                   std::vector<std::string>& log) {
    std::vector<std::string> states;
    for (const Step& step : steps) {
        pc::advance_clock_to(pc::now_ns() + step.advance_ns);
        try {
            for (int i = 0; i < step.looks; ++i)
                pc::look_at_input();
        } catch (const pc::ProgramExit& exit) {
            log.push_back(std::to_string(pc::now_ns()) + " " + std::to_string(pc::input_looks()) +
                          " close"); // the replay ends the program where the window was closed
            EXPECT_EQ(exit.status, 0);
        }
        if (apply_input)
            step.input();
        states.push_back(state_after_step());
    }
    return states;
}

TEST(Recording, ReplayGivesThePcTheSameInputAtTheSameLooks) {
    ScratchDir dir;
    for (const SessionCase& c : sessions()) {
        SCOPED_TRACE(c.name);
        // Recorded from a PC that starts with NumLock on and a joystick in.
        power_on();
        pc::keyboard_set_shift_state(pc::SHIFT_NUM_LOCK);
        stick(true, 0.5f, 0.25f, true, false);
        EventLog recorded;
        std::vector<std::string> recorded_states;
        {
            pc::InputRecorder recorder;
            ASSERT_TRUE(recorder.open("session.txt", {"a test session"}));
            BothWatchers both(recorded, recorder);
            pc::watch_input(&both);
            recorded_states = run_steps(c.steps, true, recorded.lines);
            pc::watch_input(nullptr);
        }
        const std::string recording = read_bytes("session.txt");

        // Replayed on a PC that starts with nothing held and no joystick.
        power_on();
        LookBackend backend;
        pc::RecordingReplay replay(pc::parse_script(recording), LEFT_STATUS);
        backend.replay = &replay;
        pc::install_backend(&backend);
        EventLog replayed;
        pc::watch_input(&replayed);
        const std::vector<std::string> replayed_states = run_steps(c.steps, false, replayed.lines);
        pc::watch_input(nullptr);
        pc::install_backend(nullptr);

        EXPECT_EQ(replayed_states, recorded_states) << recording;
        // The replay's first look also sets the starting state; every recorded event follows.
        ASSERT_GE(replayed.lines.size(), recorded.lines.size()) << recording;
        const std::vector<std::string> tail(
            replayed.lines.end() - std::ptrdiff_t(recorded.lines.size()), replayed.lines.end());
        EXPECT_EQ(tail, recorded.lines) << recording;
    }
}

TEST(Recording, HeaderWordsStayInTheirCommentLines) {
    ScratchDir dir;
    power_on();
    sdl::SessionOptions options{.record_path = "r.txt",
                                .replay_path = "",
                                .words = {"EGA", "x\nclose", "\"quoted\" #word", ""}};
    {
        pc::InputRecorder recorder;
        ASSERT_TRUE(recorder.open("r.txt", sdl::recording_header("9.9", options)));
    }
    const std::string text = read_bytes("r.txt");
    const std::vector<pc::ScriptLine> lines = script_lines(text);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].command, pc::Command::SHIFT_STATE) << text;
    EXPECT_NE(text.find("kelvox 9.9"), std::string::npos) << text;
    EXPECT_NE(text.find("-- EGA x?close \"\\\"quoted\\\" #word\" \"\""), std::string::npos) << text;
}

TEST(Recording, UnwritableFileIsRefused) {
    pc::InputRecorder recorder;
    EXPECT_FALSE(recorder.open("/no-such-dir/r.txt", {}));
}

TEST(Replay, RefusesWhatARecordingDoesNotHoldNamingTheLine) {
    struct ForeignCase {
        const char* text;
        int line;
    };
    const ForeignCase cases[] = {
        {"shift-state 0\nwait 5\n", 2},
        {"# comment\n\nkey Enter\n", 3},
        {"type hello\n", 1},
        {"until-tick 3\n", 1},
        {"at 5 1\nkeycode 1 1\nadapters cga\n", 3},
    };
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            pc::RecordingReplay replay(pc::parse_script(c.text), LEFT_STATUS);
            ADD_FAILURE() << "accepted";
        } catch (const pc::ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find("line " + std::to_string(c.line) + ":"),
                      std::string::npos)
                << error.what();
        }
    }
}

// A run that does not meet the recording's moments has left it: the replay ends with status 2.
TEST(Replay, RunThatLeftTheRecordingEndsWithStatus2) {
    struct LeftCase {
        const char* text;
        pc::Nanoseconds advance_ns;
    };
    const LeftCase cases[] = {
        {"at 100 1\nkeycode 13 28\n", 200}, // the first look comes later than recorded
        {"at 100 5\nkeycode 13 28\n", 100}, // at the time, but with fewer looks before it, then on
        {"at 100\nkeycode 13 28\n", 150},   // no look given: the time alone
    };
    for (const LeftCase& c : cases) {
        SCOPED_TRACE(c.text);
        power_on();
        LookBackend backend;
        pc::RecordingReplay replay(pc::parse_script(c.text), LEFT_STATUS);
        backend.replay = &replay;
        pc::install_backend(&backend);
        int status = -1;
        testing::internal::CaptureStderr();
        try {
            pc::advance_clock_to(c.advance_ns);
            pc::look_at_input();
            pc::advance_clock_to(c.advance_ns + 1);
            pc::look_at_input();
        } catch (const pc::ProgramExit& exit) {
            status = exit.status;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        pc::install_backend(nullptr);
        EXPECT_EQ(status, LEFT_STATUS);
        EXPECT_EQ(pc::keyboard_buffered(), 0);
        EXPECT_NE(err.find("line 1:"), std::string::npos) << err;
    }
}

} // namespace
