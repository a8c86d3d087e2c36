// The window's screenshots: F12's and a recording's from one counter, written off the caller's
// thread, F12's as the window shows the picture and a recording's as the screen is.
#include "platform/sdl/capture_room.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;

// A PNG file's width and height from its header; none for a file that is no PNG.
std::optional<std::pair<int, int>> png_size(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P') {
        return std::nullopt;
    }
    const auto word = [&](int at) {
        return int(header[at]) << 24 | int(header[at + 1]) << 16 | int(header[at + 2]) << 8 |
               int(header[at + 3]);
    };
    return std::pair{word(16), word(20)};
}

class CaptureRoomTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("kelvox-capture-room-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path previous_;
};

pc::IndexedFrame shown_picture() {
    pc::IndexedFrame frame;
    frame.width = 640;
    frame.height = 350;
    frame.indices.assign(std::size_t(640 * 350), 1);
    frame.palette[1] = 0x0000AA;
    return frame;
}

TEST_F(CaptureRoomTest, ShotsTakeTheNextFreeNamesInTurn) {
    std::ofstream("kelvox-002.png") << "taken before";
    {
        sdl::CaptureRoom room;
        room.window_shot(shown_picture());
        EXPECT_EQ(room.screen_shot(pc::Frame{320, 200, std::vector<std::uint32_t>(64000, 0)}),
                  "kelvox-003.png")
            << "the name of a shot not written yet is taken";
        room.window_shot(pc::IndexedFrame{}); // nothing shown yet: no shot
        room.window_shot(shown_picture());
    }
    EXPECT_EQ(png_size("kelvox-001.png"), (std::pair{1280, 960})) << "as the window shows it";
    EXPECT_EQ(png_size("kelvox-003.png"), (std::pair{320, 200})) << "the screen as it is";
    EXPECT_EQ(png_size("kelvox-004.png"), (std::pair{1280, 960}));
    EXPECT_FALSE(fs::exists("kelvox-005.png"));
}

TEST_F(CaptureRoomTest, NoNameIsLeftAfter999) {
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "kelvox-%03d.png", n);
        std::ofstream{name};
    }
    sdl::CaptureRoom room;
    EXPECT_EQ(room.screen_shot(pc::Frame{8, 8, std::vector<std::uint32_t>(64, 0)}), "");
    room.window_shot(shown_picture());
}

} // namespace
