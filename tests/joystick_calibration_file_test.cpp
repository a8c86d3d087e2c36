// The calibration file: low bytes of the thresholds through DOS text translation.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "input/joystick.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Each test in a directory of its own, as the file lives in the current directory.
class CalibrationFileTest : public ::testing::Test {
  protected:
    // The calibration is read and written under a bare file name, so changing the current
    // directory keeps the tests off each other's files. The old path is taken before the change,
    // as TearDown needs it to get back. Keyboard mode starts at 1 so that a load which turns it to
    // 0 shows.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("kelvox_joy_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_dir_ = fs::current_path();
        fs::current_path(dir_);
        calibration = JoystickCalibration{};
        keyboard_mode = 1;
    }
    // The directory is left before it is removed, so the process doesn't stand in a deleted one.
    // The globals outlive the fixture and go back to their defaults.
    void TearDown() override {
        fs::current_path(previous_dir_);
        fs::remove_all(dir_);
        calibration = JoystickCalibration{};
        keyboard_mode = 1;
    }
    // Binary mode keeps a stored 13 10 as two bytes on any platform. A file that can't be opened
    // gives an empty vector.
    static Bytes file_bytes(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void write_bytes(const char* name, const Bytes& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The order is that of the bytes in the file, both lows and then both highs, so an axis is in
    // order when the first is below the third, or the second below the fourth.
    static std::vector<int> loaded() {
        return {calibration.x_low, calibration.y_low, calibration.x_high, calibration.y_high};
    }

  private:
    fs::path dir_;
    fs::path previous_dir_;
};

TEST_F(CalibrationFileTest, SavedThenLoadedThroughTextTranslation) {
    struct Case {
        const char* name;
        JoystickCalibration saved;
        Bytes on_disk;
        std::vector<int> read_back; // what the text translation gives
        std::vector<int> loaded;    // in force after the load: out of order counts as none
    };
    const std::vector<int> none = {0, 0, 0, 0};
    // In the fifth case 300 keeps 300 - 256 = 44, -5 becomes 251, and 266 becomes 10, which is
    // stored as 13 10. Reading drops the 13 and gives 44, 251, 10, 0; as 44 is not below 10, the
    // load ends with four zeros. One bad axis is enough to refuse both: the reversed vertical axis
    // has a good 28 below 200. Equal values are refused too, so low must be strictly below high.
    const Case cases[] = {
        {"typical thresholds",
         {60, 60, 180, 200},
         {60, 60, 180, 200},
         {60, 60, 180, 200},
         {60, 60, 180, 200}},
        {"low byte 10 stored as 13 10",
         {10, 1, 20, 30},
         {13, 10, 1, 20, 30},
         {10, 1, 20, 30},
         {10, 1, 20, 30}},
        {"low byte 13 lost, the rest move up", {13, 1, 2, 3}, {13, 1, 2, 3}, {1, 2, 3, -1}, none},
        {"low byte 26 ends the file", {5, 26, 7, 8}, {5, 26, 7, 8}, {5, -1, -1, -1}, none},
        {"above 255 and below 0 keep their low byte",
         {300, -5, 266, 0},
         {44, 251, 13, 10, 0},
         {44, 251, 10, 0},
         none},
        {"a reversed vertical axis",
         {28, 228, 200, 36},
         {28, 228, 200, 36},
         {28, 228, 200, 36},
         none},
        {"equal thresholds", {50, 50, 50, 50}, {50, 50, 50, 50}, {50, 50, 50, 50}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calibration = c.saved;
        save_joystick_calibration();
        EXPECT_EQ(file_bytes("kelvox.joy"), c.on_disk);
        EXPECT_FALSE(fs::exists("kelvox.joy.new"));
        // Both globals are set away from the expected outcome after the save, so what is checked
        // below can only come from the load.
        keyboard_mode = 1;
        calibration = JoystickCalibration{};
        const std::string bytes(c.on_disk.begin(), c.on_disk.end());
        const JoystickCalibration read = read_calibration_bytes(bytes);
        // The extra parentheses are needed because the macro would split its arguments at the
        // commas inside the braces.
        EXPECT_EQ((std::vector<int>{read.x_low, read.y_low, read.x_high, read.y_high}),
                  c.read_back);
        load_joystick_calibration();
        EXPECT_EQ(loaded(), c.loaded);
        EXPECT_EQ(keyboard_mode, 0);
    }
}

TEST_F(CalibrationFileTest, FilesShorterThanFourValues) {
    struct Case {
        const char* name;
        Bytes on_disk;
        std::vector<int> read_back;
    };
    // Values fill from x_low onwards and those the file lacks become -1. With the bytes 1 and 2,
    // x_high is -1, below the x_low of 1; with no bytes all four are -1, and equal thresholds are
    // refused as well.
    const Case cases[] = {
        {"two bytes", {1, 2}, {1, 2, -1, -1}},
        {"empty", {}, {-1, -1, -1, -1}},
        {"carriage returns only count as nothing", {13, 13, 7}, {7, -1, -1, -1}},
        {"bytes after Ctrl-Z are never read", {26, 1, 2, 3, 4}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JoystickCalibration read =
            read_calibration_bytes(std::string(c.on_disk.begin(), c.on_disk.end()));
        EXPECT_EQ((std::vector<int>{read.x_low, read.y_low, read.x_high, read.y_high}),
                  c.read_back);
        write_bytes("kelvox.joy", c.on_disk);
        keyboard_mode = 1;
        load_joystick_calibration();
        // A value missing makes the thresholds out of order, which counts as no calibration.
        EXPECT_EQ(loaded(), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(keyboard_mode, 0) << "any file that opens means joystick steering";
    }
}

TEST_F(CalibrationFileTest, NoFileMeansNoCalibrationAndTheKeyboard) {
    // Thresholds in order and not zero, so the zeros below show that a load without a file clears
    // what was in force.
    calibration = JoystickCalibration{1, 2, 3, 4};
    load_joystick_calibration();
    EXPECT_EQ(loaded(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(keyboard_mode, 1);
}

TEST_F(CalibrationFileTest, AFailedWriteKeepsTheOldFile) {
    write_bytes("kelvox.joy", {60, 60, 180, 200});
    // Nothing can be created where the new file would go.
    fs::create_directory("kelvox.joy.new." + std::to_string(::getpid()));
    // These differ from the bytes on disk, so the checks can tell a kept file from a rewritten
    // one.
    calibration = JoystickCalibration{1, 2, 3, 4};
    save_joystick_calibration();
    EXPECT_EQ(file_bytes("kelvox.joy"), (Bytes{60, 60, 180, 200}));
    EXPECT_EQ(loaded(), (std::vector<int>{1, 2, 3, 4})) << "the thresholds stay in force";
}

TEST_F(CalibrationFileTest, SavingReplacesTheOldFile) {
    // Eight bytes, longer than the new contents, so a write over the old file without cutting it
    // short would leave a tail. The new values have 9 above 7 and 8 above 6: saving doesn't check
    // the order, only loading does.
    write_bytes("kelvox.joy", {1, 2, 3, 4, 5, 6, 7, 8});
    calibration = JoystickCalibration{9, 8, 7, 6};
    save_joystick_calibration();
    EXPECT_EQ(file_bytes("kelvox.joy"), (Bytes{9, 8, 7, 6}));
}

} // namespace
