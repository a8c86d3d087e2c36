// The headless backend: virtual time that runs as fast as the host can, input from a script.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/script.h"

namespace sim {

constexpr std::uint64_t DEFAULT_MAX_SECONDS = 36000;
// Virtual time between the keystrokes of a typed line.
constexpr pc::Nanoseconds TYPE_KEY_GAP_NS = 50 * pc::NS_PER_MS;

class SimBackend : public pc::Backend {
  public:
    // speaker_out, when given, receives one line per speaker change.
    SimBackend(pc::Script script, std::uint64_t max_seconds, std::ostream* speaker_out);
    SimBackend(const SimBackend&) = delete;
    SimBackend& operator=(const SimBackend&) = delete;

    // Runs the script's opening commands at time zero (adapters, keys given before anything
    // waits); call once, before the program starts. May throw pc::ProgramExit.
    void start();

    bool has_adapter(pc::Adapter adapter) override;
    void wait_until(pc::Nanoseconds deadline) override;
    void poll_input() override;
    void speaker_event(const pc::SpeakerEvent& event) override;

    // Games started in the run, and ticks ended by the latest of them.
    struct GameCount {
        long games = 0;
        long ticks = 0;
    };
    // The counts until-game and until-tick compare with their numbers, read when the script
    // asks; kept by whoever watches the program (0 while nothing is watched).
    void watch_count(std::function<GameCount()> count);
    // The watched count has moved on: an until-tick may be met and the commands after it run at
    // once. May throw pc::ProgramExit.
    void count_changed();

  private:
    // Carries out every command that is due now, stopping at the first that waits, then notes
    // when the script next needs a look.
    void run_due_commands();
    // The script needs a look: its time has come, or the screen an until-text waits on changed.
    bool needs_attention() const;
    // Carries out one command; false when it waits (the script stays on it).
    bool run_command(const pc::ScriptLine& line);
    bool run_until(const pc::ScriptLine& line, bool met);
    bool run_at(const pc::ScriptLine& line);
    GameCount count() const;
    void press(const pc::Keystroke& key);
    // The keystroke of a key name as the keyboard's state now gives it (none for some keys).
    void press_named(const std::string& name);
    void set_held(const pc::ScriptLine& line, bool down);
    void update_shift_state();
    // The earliest time at which the script has something to do, or UINT64_MAX.
    pc::Nanoseconds next_script_time() const;
    void refuse_planted_link(const pc::ScriptLine& line) const;
    [[noreturn]] void fail(const pc::ScriptLine& line, const std::string& message) const;
    void throw_if_closed() const;

    pc::Script script_;
    pc::ScriptCursor next_;      // the command to run next
    pc::Nanoseconds due_ns_ = 0; // when it may run
    std::size_t typed_ = 0;      // characters of the present type command already pressed
    bool until_armed_ = false;   // the present until-* has started
    pc::Nanoseconds until_deadline_ns_ = 0;
    std::uint64_t text_seen_generation_ = 0; // the screen as until-text last read it
    bool text_seen_ = false;
    bool starting_ = false;
    bool closed_ = false;
    // Before this time, and with the screen unchanged while an until-text waits, a poll has
    // nothing to do.
    pc::Nanoseconds attention_ns_ = 0;
    bool watching_text_ = false;

    pc::Nanoseconds limit_ns_;
    std::ostream* speaker_out_;
    bool has_ega_ = true;
    bool has_cga_ = true;
    bool num_lock_ = true;
    std::uint8_t held_bits_ = 0;
    pc::JoystickState stick_{};
    std::function<GameCount()> count_;
};

} // namespace sim
