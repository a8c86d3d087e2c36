/*
 * Judges a recording by running the simulator on it and reading what it leaves behind.
 * replay_recording() makes a folder, writes the recording there, works out the limits from its
 * last event and forks; the child limits itself and becomes the simulator, while the parent polls
 * it against a deadline. The wait status, errors.txt and games.jsonl then become a Verdict.
 * Trouble with the recording comes back as a refusal, while a folder or process that cannot be
 * made is thrown.
 */
#include "hall/replay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

namespace hall {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t NS_PER_S = 1'000'000'000;
// The simulator runs games hundreds of times faster than real time; this leaves it twenty.
constexpr std::uint64_t VIRTUAL_S_PER_CPU_S = 20;
constexpr std::uint64_t CPU_FLOOR_S = 2;
// The cast comes before the shift, so that the arithmetic is done in rlim_t: 1 GiB.
constexpr rlim_t ADDRESS_SPACE_BYTES = rlim_t(1) << 30;
constexpr rlim_t FILE_SIZE_BYTES = 16 << 20;
constexpr rlim_t OPEN_FILES = 32;
constexpr std::size_t REASON_LENGTH = 200;
// Exit statuses of the simulator that judge() gives reasons of their own.
constexpr int STATUS_TIME_LIMIT = 124;
constexpr int STATUS_LEFT_RECORDING = 125;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool LIMIT_ADDRESS_SPACE = false; // the sanitizers reserve terabytes of it
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LIMIT_ADDRESS_SPACE = false;
#else
constexpr bool LIMIT_ADDRESS_SPACE = true;
#endif
#else
constexpr bool LIMIT_ADDRESS_SPACE = true;
#endif

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit value{soft, hard};
    setrlimit(resource, &value);
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void exec_child(const std::string& dir, const ReplayLimits& limits,
                             const std::vector<char*>& argv, const std::vector<char*>& envp,
                             const std::string& errors) {
    if (chdir(dir.c_str()) != 0)
        _exit(127);
    // The soft limit sends SIGXCPU and the hard one, a second later, SIGKILL, so a child that
    // ignores the first still ends.
    limit(RLIMIT_CPU, limits.cpu_s, limits.cpu_s + 1);
    if (LIMIT_ADDRESS_SPACE)
        limit(RLIMIT_AS, ADDRESS_SPACE_BYTES, ADDRESS_SPACE_BYTES);
    limit(RLIMIT_FSIZE, FILE_SIZE_BYTES, FILE_SIZE_BYTES);
    limit(RLIMIT_CORE, 0, 0);
    const int null = open("/dev/null", O_RDWR);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || err < 0)
        _exit(127);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    // The fork copied the server's descriptors, its sockets among them; the simulator must not
    // hold them open. This comes after dup2 has put the three standard ones in place.
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    limit(RLIMIT_NOFILE, OPEN_FILES, OPEN_FILES);
    // Returns only on failure, and 127 then reaches judge() as an ordinary exit status.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// The child's wait status, after killing it when it outlives wall_ms.
int wait_for(pid_t child, std::uint64_t wall_ms, bool& timed_out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wall_ms);
    // Short at first, so that a quick replay is noticed quickly, then doubled: 50, 100, 200 and so
    // on to 3200 microseconds, then 5000.
    auto pause = std::chrono::microseconds(50);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timed_out = true;
            kill(child, SIGKILL);
            // Reaps the killed child, which would otherwise stay as a zombie.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    return status;
}

std::string first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // The simulator's own prefix is dropped, as the text becomes part of a reason shown to the
    // sender. A missing file gives an empty line.
    constexpr std::string_view PREFIX = "kelvox-sim: ";
    if (line.starts_with(PREFIX))
        line.erase(0, PREFIX.size());
    if (line.size() > REASON_LENGTH)
        line.resize(REASON_LENGTH);
    return line;
}

Verdict refused(std::string reason) {
    return {false, std::move(reason), {}};
}

// Reads one JSON object a line. One unreadable line refuses the whole recording, while an empty
// file gives a verified verdict without games.
Verdict read_games(const fs::path& file, const std::string& sent_name) {
    Verdict verdict{true, "", {}};
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // With false as its last argument the parser returns a discarded value for bad input and
        // does not throw.
        const nlohmann::json game = nlohmann::json::parse(line, nullptr, false);
        if (game.is_discarded() || !game.is_object())
            return refused("the replay's games could not be read");
        // The null default treats a missing name like one that is not a string; both end as the
        // sent name.
        std::string name = game.value("name", nlohmann::json()).is_string()
                               ? game["name"].get<std::string>()
                               : std::string();
        if (name.empty())
            name = sent_name;
        verdict.games.push_back(
            {name, game.value("level", 0), game.value("score", std::int64_t(0)), 0});
    }
    return verdict;
}

// The verdict of an ended child from its status.
Verdict judge(int status, bool timed_out, const fs::path& dir, const std::string& sent_name) {
    // Asked first: wait_for() ends a late child with SIGKILL, which would otherwise read as too
    // much processor time.
    if (timed_out)
        return refused("the replay took longer than its share of time");
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL
                   ? refused("the replay used more than its share of the processor")
                   : refused("the replay ended by signal " + std::to_string(WTERMSIG(status)));
    const int code = WEXITSTATUS(status);
    if (code == 0)
        return read_games(dir / "games.jsonl", sent_name);
    if (code == STATUS_TIME_LIMIT)
        return refused("the replay ran past its last event by more than a minute of game time");
    if (code == STATUS_LEFT_RECORDING)
        return refused("the replay left its recording: " + first_line(dir / "errors.txt"));
    return refused("the replay ended with status " + std::to_string(code) + ": " +
                   first_line(dir / "errors.txt"));
}

} // namespace

ReplayLimits replay_limits(std::uint64_t last_event_ns) {
    // The 1 makes up for the fraction the division drops. A last event at 90.5 s gives 90 + 1 + 60
    // = 151 virtual seconds, then 2 + 151 / 20 = 9 processor seconds, and 2000 * 9 + 5000 = 23000
    // ms on the clock.
    const std::uint64_t virtual_s = last_event_ns / NS_PER_S + 1 + RUN_PAST_LAST_EVENT_S;
    const std::uint64_t cpu_s = CPU_FLOOR_S + virtual_s / VIRTUAL_S_PER_CPU_S;
    return {cpu_s, 2000 * cpu_s + 5000, virtual_s};
}

std::uint64_t last_event_ns(const std::string& replay_text) {
    // Stays 0 for a text without "at " lines, which replay_limits() turns into 61 virtual seconds,
    // 5 of the processor and 15 on the clock.
    std::uint64_t last = 0;
    std::istringstream in(replay_text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("at "))
            last = std::max(last, std::uint64_t(std::strtoull(line.c_str() + 3, nullptr, 10)));
    return last;
}

Verdict replay_recording(const Job& job, const ReplayPlace& place) {
    // mkdtemp writes the folder's unique name over the X's, in this very string.
    std::string pattern = place.temp_dir + "/kelvox-hall-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder in " + place.temp_dir);
    const fs::path dir = pattern;
    // Removes the folder on each way out, a throw included. The error is dropped because a
    // destructor must not throw.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code error;
            fs::remove_all(dir, error);
        }
    } cleanup{dir};
    {
        // The inner scope closes the file before the fork, so the child finds the whole text on
        // disk.
        std::ofstream out(dir / "recording.script", std::ios::binary);
        out << job.replay_text;
    }
    for (const char* shape : {"kelvox.ega", "kelvox.cga"}) {
        std::error_code error;
        fs::create_symlink(fs::path(place.shapes_dir) / shape, dir / shape, error);
    }
    const ReplayLimits limits = replay_limits(last_event_ns(job.replay_text));
    std::vector<std::string> args{place.sim_path,
                                  "--script",
                                  "recording.script",
                                  "--games",
                                  "games.jsonl",
                                  "--max-seconds",
                                  std::to_string(limits.virtual_s)};
    // The child's whole environment: nothing of the server's own variables is passed on.
    std::vector<std::string> env{"TMPDIR=" + dir.string(), "PATH=/usr/bin:/bin"};
    // The pointers reach into the strings of args, which must not change from here on. All this is
    // built before the fork, because in a process with several threads the child may not allocate
    // memory before exec.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& item : env)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    const std::string errors = (dir / "errors.txt").string();
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot start kelvox-sim");
    if (child == 0)
        exec_child(dir.string(), limits, argv, envp, errors);
    bool timed_out = false;
    const int status = wait_for(child, limits.wall_ms, timed_out);
    return judge(status, timed_out, dir, job.sent_name);
}

} // namespace hall
