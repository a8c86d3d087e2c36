// A recording's replay, run as a kelvox-sim child in an empty temporary folder of its own under
// limits (processor seconds from the recording's length, address space, file size, open files,
// a wall-clock timeout), so that a hostile recording costs no more than its share.
#pragma once

#include <cstdint>
#include <string>

#include "hall/store.h"

namespace hall {

struct ReplayPlace {
    std::string sim_path;   // the kelvox-sim to run
    std::string shapes_dir; // the folder of kelvox.ega and kelvox.cga
    std::string temp_dir;   // where each replay's folder is made
};

// Virtual time a replay may run past its recording's last event.
inline constexpr std::uint64_t RUN_PAST_LAST_EVENT_S = 60;

struct ReplayLimits {
    std::uint64_t cpu_s;     // processor seconds of the child
    std::uint64_t wall_ms;   // then it is killed
    std::uint64_t virtual_s; // the simulator's --max-seconds
};
// The limits of a replay whose last event comes at last_event_ns.
ReplayLimits replay_limits(std::uint64_t last_event_ns);
// The latest `at` of a replay's text.
std::uint64_t last_event_ns(const std::string& replay_text);

// Replays the job's recording: verified with its games (a game that entered no table, or
// entered it with a blank name, takes the sent name), or refused with a one-line reason.
Verdict replay_recording(const Job& job, const ReplayPlace& place);

} // namespace hall
