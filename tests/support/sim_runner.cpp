/*
 * Runs one simulator process per call and gathers what it leaves behind. run_sim() makes a
 * temporary directory, fills the program's directory, turns the options into arguments, and hands
 * them to spawn(), which waits for the child to end. The captured output files are read after that
 * wait, so they are complete. The SimRun owns the temporary directory and passes it on when moved,
 * and its destructor removes it.
 */
#include "support/sim_runner.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace simtest {

namespace fs = std::filesystem;

namespace {

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path make_base_dir() {
    // mkdtemp writes the chosen name over the six X's in place, so afterwards pattern holds the
    // real path.
    std::string pattern = (fs::temp_directory_path() / "kelvox-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    return pattern;
}

// Runs argv in dir with standard output and error going to the two files; the exit status.
int spawn(const std::vector<std::string>& args, const fs::path& dir, const fs::path& out_path,
          const fs::path& err_path) {
    // The pointers refer to the strings in args, which must stay unchanged until execv; the
    // closing null pointer ends the list.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Status 126 means the child could not be set up, 127 that execv failed. _exit leaves out
        // the exit handlers and stream buffers copied from the parent, which would otherwise run
        // or be flushed twice.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    if (waitpid(pid, &wait_status, 0) != pid || !WIFEXITED(wait_status))
        return -1;
    return WEXITSTATUS(wait_status);
}

} // namespace

// The new object starts with an empty base_dir_ and the swap hands that to other, so the directory
// keeps one owner.
SimRun::SimRun(SimRun&& other) noexcept {
    *this = std::move(other);
}

SimRun& SimRun::operator=(SimRun&& other) noexcept {
    std::swap(status, other.status);
    std::swap(out, other.out);
    std::swap(err, other.err);
    std::swap(base_dir_, other.base_dir_);
    std::swap(run_dir_, other.run_dir_);
    return *this;
}

SimRun::~SimRun() {
    if (!base_dir_.empty()) {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of a
        // destructor.
        fs::remove_all(base_dir_, ignored);
    }
}

bool SimRun::has_file(const std::string& name) const {
    return fs::exists(run_dir_ / name);
}

std::string SimRun::file(const std::string& name) const {
    return read_text(run_dir_ / name);
}

SimRun run_sim(const SimOptions& options) {
    SimRun run;
    run.base_dir_ = make_base_dir();
    if (options.in_dir_of != nullptr) {
        // The directory is borrowed: base_dir_ is still this run's own and takes the script and
        // output, so the destructor leaves the earlier run's files alone.
        run.run_dir_ = options.in_dir_of->dir();
    } else {
        run.run_dir_ = run.base_dir_ / "run";
        fs::create_directory(run.run_dir_);
    }

    if (options.copy_shapes) {
        for (const char* name : {"kelvox.ega", "kelvox.cga"}) {
            fs::path source = fs::path(KELVOX_DATA_DIR) / name;
            // A shape file already there is kept, so a restart sees it as the earlier run left it;
            // copy_file would also throw on an existing target.
            if (fs::exists(source) && !fs::exists(run.run_dir_ / name))
                fs::copy_file(source, run.run_dir_ / name);
        }
    }
    for (const auto& [name, contents] : options.files)
        write_text(run.run_dir_ / name, contents);
    for (const auto& [name, target] : options.links)
        fs::create_symlink(target, run.run_dir_ / name);
    // Write permission goes last, because the files must first be written.
    for (const std::string& name : options.read_only)
        fs::permissions(run.run_dir_ / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    std::vector<std::string> args{KELVOX_SIM_PATH};
    if (!options.script.empty()) {
        fs::path script_path = run.base_dir_ / "script.txt";
        write_text(script_path, options.script);
        args.insert(args.end(), {"--script", script_path.string()});
    }
    if (options.trace)
        args.insert(args.end(), {"--trace", SimRun::TRACE_FILE});
    if (options.speaker)
        args.insert(args.end(), {"--speaker", SimRun::SPEAKER_FILE});
    if (options.max_seconds > 0)
        args.insert(args.end(), {"--max-seconds", std::to_string(options.max_seconds)});
    args.push_back("--");
    args.insert(args.end(), options.words.begin(), options.words.end());

    fs::path out_path = run.base_dir_ / "stdout.txt";
    fs::path err_path = run.base_dir_ / "stderr.txt";
    run.status = spawn(args, run.run_dir_, out_path, err_path);
    run.out = read_text(out_path);
    run.err = read_text(err_path);
    return run;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives three lines, the middle one empty; the final line end adds none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace simtest
