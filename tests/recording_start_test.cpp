// A recording's header: the words and starting files written by recording_start_lines read back
// as they were; a header line that breaks the rules is refused naming its line; a recording
// without them (version 1.0) reads as one that is not self-contained.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recording_start.h"

namespace {

std::string header_text(const std::vector<std::string>& lines) {
    std::string text;
    // Each line gets the "# " that marks the header. The input lines added below carry none, so
    // the header ends there.
    for (const std::string& line : lines)
        text += "# " + line + "\n";
    return text + "shift-state 32\nat 5 1\nkeycode 13 28\n";
}

TEST(RecordingStart, WordsAndFilesReadBackAsWritten) {
    const std::string table(1200, '\xFF');
    // The bytes 0xFF and 0 are not text and must still survive the trip. The zero is built with a
    // count, since a literal would stop at it.
    const std::vector<pc::StartFile> files{{"kelvox.t40", table + std::string(1, '\0')},
                                           {"kelvox.joy", std::nullopt}};
    const std::vector<std::string> words{"CGA", "quiet", "two words"};
    const pc::RecordingStart start =
        pc::read_recording_start(header_text(pc::recording_start_lines("1.0", words, files)));
    EXPECT_EQ(start.version, "1.0");
    EXPECT_EQ(start.words, words);
    // The size is asserted because the loop below indexes start.files by the positions of files.
    ASSERT_EQ(start.files.size(), 2u);
    EXPECT_TRUE(start.self_contained());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(start.files[i].name, files[i].name);
        // The optional is compared whole, so an absent file must come back absent and not as an
        // empty one.
        EXPECT_EQ(start.files[i].bytes, files[i].bytes);
    }
}

TEST(RecordingStart, AVersionOneRecordingIsNotSelfContained) {
    const pc::RecordingStart start = pc::read_recording_start(
        "# A session recorded in the window.\n"
        "# kelvox 1.0: a recording of every input the emulated PC received\n"
        "# recorded as: kelvox --record FILE EGA\nshift-state 0\n# word NOT-IN-THE-HEADER\n");
    EXPECT_EQ(start.version, "1.0");
    // The "# word" line stands after the first input line, where the header is already over, so it
    // must not be taken as a word.
    EXPECT_TRUE(start.words.empty());
    EXPECT_FALSE(start.self_contained());
}

TEST(RecordingStart, FaultyHeaderLinesAreRefusedByLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"# kelvox 1.0: a recording\n# file kelvox.t40 none\n# file kelvox.t40 none\n", 3},
        {"# kelvox 1.0: a recording\n# file kelvox.ega 00\n", 2},
        {"# file kelvox.t40 0g\n# file kelvox.joy none\n", 1},
        {"# file kelvox.t40 012\n# file kelvox.joy none\n", 1},
        {"# file kelvox.t40\n", 1},
        {"# kelvox 1.0: a recording\n# word EGA\r\r\n", 2},
        {"# kelvox 1.0: a recording\n\n# file kelvox.joy none\nat 1 1\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            pc::read_recording_start(c.text);
            // This is reached only if nothing was thrown. An exception of another type passes the
            // catch below and fails the test too.
            ADD_FAILURE() << "taken";
        } catch (const pc::RecordingStartError& error) {
            EXPECT_EQ(error.line, c.line);
        }
    }
}

} // namespace
