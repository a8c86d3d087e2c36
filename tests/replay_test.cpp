// Replay fixtures: whole runs of kelvox-sim, frozen as text under tests/fixtures/replays/.
//
// A fixture NAME is the files NAME.* there:
//   NAME.script     the script; its presence makes the fixture
//   NAME.words      the command-line words, on one line (none when the file is missing)
//   NAME.in.FILE    written into the program's directory as FILE before the start
//   NAME.status     the exit status
//   NAME.FILE       any other: what the run leaves in FILE. NAME.trace.jsonl turns on --trace and
//                   NAME.speaker.txt --speaker; the speaker log is compared as a prefix, as many
//                   lines as the expected file has. The others are the script's `screen` dumps and
//                   whatever else the program writes (kelvox.t40).
//
// With KELVOX_UPDATE_FIXTURES=1 each fixture rewrites its expected files from its run instead of
// comparing: NAME.status, every NAME.FILE that exists (the speaker prefix keeps its length, an
// empty one takes the whole log), and a NAME.FILE for every file named by a `screen` command. To
// start a fixture, write its script (and an empty NAME.trace.jsonl or NAME.speaker.txt to ask for
// those), run the test with it set, and read what it wrote before committing it.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim_runner.h"

namespace {

namespace fs = std::filesystem;
using simtest::run_sim;
using simtest::SimOptions;
using simtest::SimRun;
using simtest::split_lines;

const fs::path REPLAYS_DIR = fs::path(KELVOX_FIXTURES_DIR) / "replays";
const std::string SCRIPT_SUFFIX = ".script";
// The fixture's own files, as opposed to the outputs it expects.
const std::vector<std::string> FIXTURE_PARTS = {"script", "words", "status"};
const std::string INPUT_PREFIX = "in.";

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

bool updating() {
    const char* update = std::getenv("KELVOX_UPDATE_FIXTURES");
    return update != nullptr && std::string(update) == "1";
}

std::vector<std::string> fixture_names() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(REPLAYS_DIR, error)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > SCRIPT_SUFFIX.size() && file.ends_with(SCRIPT_SUFFIX))
            names.push_back(file.substr(0, file.size() - SCRIPT_SUFFIX.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The part after "NAME." of every file of the fixture.
std::vector<std::string> fixture_parts(const std::string& name) {
    std::vector<std::string> parts;
    const std::string prefix = name + ".";
    for (const fs::directory_entry& entry : fs::directory_iterator(REPLAYS_DIR)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with(prefix))
            parts.push_back(file.substr(prefix.size()));
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

bool is_output(const std::string& part) {
    return !part.starts_with(INPUT_PREFIX) &&
           std::find(FIXTURE_PARTS.begin(), FIXTURE_PARTS.end(), part) == FIXTURE_PARTS.end();
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The files that the script's `screen` commands write.
std::vector<std::string> screen_files(const std::string& script) {
    std::vector<std::string> files;
    for (const std::string& line : split_lines(script)) {
        const std::vector<std::string> words = words_of(line);
        if (words.size() >= 2 && words[0] == "screen")
            files.push_back(words[1]);
    }
    return files;
}

// The first lines of text, each with its line end.
std::string first_lines(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t line = 0; line < count && end < text.size(); ++line) {
        const std::size_t line_end = text.find('\n', end);
        end = line_end == std::string::npos ? text.size() : line_end + 1;
    }
    return text.substr(0, end);
}

std::size_t line_count(const std::string& text) {
    return split_lines(text).size();
}

// Empty when equal; otherwise where they part: the first differing line of each.
std::string first_difference(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return "";
    const std::vector<std::string> want = split_lines(expected);
    const std::vector<std::string> got = split_lines(actual);
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string* w = i < want.size() ? &want[i] : nullptr;
        const std::string* g = i < got.size() ? &got[i] : nullptr;
        if (w != nullptr && g != nullptr && *w == *g)
            continue;
        std::ostringstream message;
        message << "line " << i + 1;
        if (w != nullptr && g != nullptr) {
            const auto at = std::mismatch(w->begin(), w->end(), g->begin(), g->end());
            message << ", column " << (at.first - w->begin()) + 1;
        }
        message << "\n  expected: " << (w != nullptr ? *w : "(no more lines)")
                << "\n  actual:   " << (g != nullptr ? *g : "(no more lines)");
        return message.str();
    }
    return "the same lines, but line ends differ";
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, RunsAsFrozen) {
    const std::string name = GetParam();
    const fs::path base = REPLAYS_DIR / name;
    const std::vector<std::string> parts = fixture_parts(name);
    const auto has_part = [&](const std::string& part) {
        return std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    const auto part_path = [&](const std::string& part) { return base.string() + "." + part; };

    SimOptions options;
    options.script = read_text(part_path("script"));
    if (has_part("words"))
        options.words = words_of(read_text(part_path("words")));
    options.trace = has_part(SimRun::TRACE_FILE);
    options.speaker = has_part(SimRun::SPEAKER_FILE);
    for (const std::string& part : parts)
        if (part.starts_with(INPUT_PREFIX))
            options.files[part.substr(INPUT_PREFIX.size())] = read_text(part_path(part));
    const SimRun run = run_sim(options);

    std::vector<std::string> outputs;
    for (const std::string& part : parts)
        if (is_output(part))
            outputs.push_back(part);
    if (updating()) {
        for (const std::string& screen : screen_files(options.script))
            if (std::find(outputs.begin(), outputs.end(), screen) == outputs.end())
                outputs.push_back(screen);
        write_text(part_path("status"), std::to_string(run.status) + "\n");
        for (const std::string& output : outputs) {
            std::string text = run.file(output);
            if (output == SimRun::SPEAKER_FILE) {
                const std::size_t kept = line_count(read_text(part_path(output)));
                if (kept > 0)
                    text = first_lines(text, kept);
            }
            write_text(part_path(output), text);
        }
        return;
    }

    ASSERT_TRUE(has_part("status")) << name << ".status is missing";
    EXPECT_EQ(std::to_string(run.status) + "\n", read_text(part_path("status")))
        << "exit status of " << name << "; standard error: " << run.err;
    for (const std::string& output : outputs) {
        const std::string expected = read_text(part_path(output));
        std::string actual = run.file(output);
        if (output == SimRun::SPEAKER_FILE)
            actual = first_lines(actual, line_count(expected));
        EXPECT_TRUE(run.has_file(output)) << "the run left no " << output;
        const std::string difference = first_difference(expected, actual);
        if (!difference.empty())
            ADD_FAILURE() << name << "." << output << " differs at " << difference;
    }
}

// Test names take letters, digits and underscores only.
std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Replay, testing::ValuesIn(fixture_names()), test_name);

TEST(ReplayFixtures, DifferenceNamesTheFirstDifferingLine) {
    EXPECT_EQ(first_difference("a\nb\n", "a\nb\n"), "");
    EXPECT_EQ(first_difference("a\nbxc\nd\n", "a\nbyc\nd\n"),
              "line 2, column 2\n  expected: bxc\n  actual:   byc");
    EXPECT_EQ(first_difference("a\nb\n", "a\n"),
              "line 2\n  expected: b\n  actual:   (no more lines)");
    EXPECT_EQ(first_difference("a\n", "a"), "the same lines, but line ends differ");
    EXPECT_EQ(first_lines("1\n2\n3\n", 2), "1\n2\n");
    EXPECT_EQ(first_lines("1\n2", 5), "1\n2");
}

} // namespace
