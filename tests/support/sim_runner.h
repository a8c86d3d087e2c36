// Runs the kelvox-sim executable for a test, each run in a fresh temporary directory.
//
//   SimRun run = run_sim({.script = "until-text \"Exit\"\nscreen menu.txt\nclose\n",
//                         .words = {"QUIET"}});
//   EXPECT_EQ(run.status, 0);
//   EXPECT_NE(run.file("menu.txt").find("Exit"), std::string::npos);
//
// The directory is the program's current directory: the shape files kelvox.ega and kelvox.cga
// are copied into it from KELVOX_DATA_DIR when they exist there (leave copy_shapes false to run
// without them), and `files` are written into it before the start. Everything the program and
// the script write there (screens, shots, kelvox.t40, kelvox.joy) is read back with file().
// With trace or speaker set, the run writes trace.jsonl or speaker.txt, read with trace_text()
// and speaker_text(). The directory is removed when the SimRun goes out of scope.
//
// With in_dir_of set, the run takes that earlier run's directory as it was left (a restart of the
// program beside its own files); the earlier run keeps it and must outlive the new one.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace simtest {

class SimRun;

struct SimOptions {
    std::string script{};             // the script's text; empty runs without --script
    std::vector<std::string> words{}; // the program's command-line words, after "--"
    bool trace = false;               // --trace trace.jsonl
    bool speaker = false;             // --speaker speaker.txt
    int max_seconds = 0;              // --max-seconds N when above 0 (else the simulator's default)
    bool copy_shapes = true;          // copy kelvox.ega and kelvox.cga from KELVOX_DATA_DIR
    std::map<std::string, std::string> files{}; // name -> contents, written before the run
    std::map<std::string, std::string> links{}; // name -> target, symbolic links made after them
    std::vector<std::string> read_only{};       // of those files, the ones left mode 0444
    const SimRun* in_dir_of = nullptr;          // run in that run's directory instead of a new one
};

class SimRun {
  public:
    SimRun() = default;
    SimRun(SimRun&& other) noexcept;
    SimRun& operator=(SimRun&& other) noexcept;
    SimRun(const SimRun&) = delete;
    SimRun& operator=(const SimRun&) = delete;
    ~SimRun();

    int status = -1; // the exit status; -1 when the simulator could not be run or was killed
    std::string out; // standard output
    std::string err; // standard error

    // The program's directory.
    const std::filesystem::path& dir() const { return run_dir_; }
    bool has_file(const std::string& name) const;
    // Contents of a file in the program's directory; empty when it does not exist.
    std::string file(const std::string& name) const;
    std::string trace_text() const { return file(TRACE_FILE); }
    std::string speaker_text() const { return file(SPEAKER_FILE); }

    static constexpr const char* TRACE_FILE = "trace.jsonl";
    static constexpr const char* SPEAKER_FILE = "speaker.txt";

  private:
    friend SimRun run_sim(const SimOptions& options);
    std::filesystem::path base_dir_; // holds the program's directory and the captured output
    std::filesystem::path run_dir_;
};

SimRun run_sim(const SimOptions& options);

// Splits text into its lines, without the line ends.
std::vector<std::string> split_lines(const std::string& text);

} // namespace simtest
