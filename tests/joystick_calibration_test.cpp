// The calibration screen driven by a scripted stick and button in emulated time.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/globals.h"
#include "input/joystick.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "support/emulated_pc_fixture.h"

namespace {

namespace fs = std::filesystem;
using pc::NS_PER_MS;

constexpr pc::Keystroke KEY_ESC{27, 1};
// An extended key whose scan code has Esc's value.
constexpr pc::Keystroke KEY_ALT_RIGHT_BRACKET{0, 27};

// Where the player holds the stick for each of the five steps.
constexpr float STEP_POSITIONS[5][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, 0}};
// Step i starts at 400 * (i + 1) ms, so the five start at 400, 800, 1200, 1600 and 2000 ms. The
// button is up again 200 ms into a step, well before the next one moves the stick.
constexpr pc::Nanoseconds STEP_NS = 400 * NS_PER_MS;

class CalibrationScreenTest : public test::EmulatedPcTest {
  protected:
    // The base class goes first, as the stick and the text colour set here belong to the emulated
    // PC it prepares. The thresholds 1, 2, 3, 4 differ from one another and from a real result, so
    // a change to a single one shows.
    void SetUp() override {
        test::EmulatedPcTest::SetUp();
        backend.time_limit_ns = 60'000 * NS_PER_MS;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("kelvox_cal_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_dir_ = fs::current_path();
        fs::current_path(dir_);
        keyboard_mode = 0;
        sound_on = 1;
        idle_counter = 0;
        calibration = JoystickCalibration{1, 2, 3, 4};
        // The colours the menu leaves.
        textcolor(1);
        set_stick(0, 0, false);
    }
    // The reverse of SetUp: the directory and the globals first, the emulated PC last.
    void TearDown() override {
        fs::current_path(previous_dir_);
        fs::remove_all(dir_);
        calibration = JoystickCalibration{};
        keyboard_mode = 1;
        idle_counter = 0;
        test::EmulatedPcTest::TearDown();
    }
    // Replaces the whole state of the stick, so a position given without the button also releases
    // it. Static, so the scheduled lambdas can call it without holding the fixture.
    static void set_stick(float x, float y, bool button1) {
        pc::JoystickState state;
        state.connected = true;
        state.x = x;
        state.y = y;
        state.button1 = button1;
        pc::set_joystick(state);
    }
    // Step i: the stick moves to its place, the button goes down and comes up again.
    void script_step(int i) {
        // For step 0 the stick moves at 400 ms, the button goes down at 500 and up at 600. The
        // lambdas copy x and y because they run during the calibration, after this function has
        // returned.
        const pc::Nanoseconds start = STEP_NS * pc::Nanoseconds(i + 1);
        const float x = STEP_POSITIONS[i][0];
        const float y = STEP_POSITIONS[i][1];
        backend.at(start, [x, y] { set_stick(x, y, false); });
        backend.at(start + 100 * NS_PER_MS, [x, y] { set_stick(x, y, true); });
        backend.at(start + 200 * NS_PER_MS, [x, y] { set_stick(x, y, false); });
    }

  private:
    fs::path dir_;
    fs::path previous_dir_;
};

TEST_F(CalibrationScreenTest, FiveStepsGiveTheThresholdsAndTheFile) {
    // The button is still held from choosing the menu line.
    set_stick(0, 0, true);
    // Released 300 ms before the first step moves the stick. Were the held button taken as a
    // press, the first reading would be a centred stick and the thresholds below would not come
    // out.
    backend.at(100 * NS_PER_MS, [] { set_stick(0, 0, false); });
    for (int i = 0; i < 5; ++i) {
        script_step(i);
    }
    calibrate_joystick();
    // The last step starts at 2000 ms and lets the button go at 2200, the earliest time accepted
    // here.
    EXPECT_GE(pc::now_ns(), STEP_NS * 5 + 200 * NS_PER_MS) << "returns once the button is up";
    EXPECT_EQ(pc::joystick().button1, false);

    // Readings 5, 235, 5, 235 and centre 120 on both axes.
    EXPECT_EQ(calibration.x_low, 28);
    // Low is a quarter of the way from the low end to the centre, (120 - 5) / 4 = 28 in whole
    // numbers. High is the centre plus three such quarters of the upper half, 120 + 28 * 3 = 204.
    EXPECT_EQ(calibration.y_low, 28);
    EXPECT_EQ(calibration.x_high, 204);
    EXPECT_EQ(calibration.y_high, 204);
    EXPECT_TRUE(fs::exists("kelvox.joy"));
    EXPECT_GT(idle_counter, 5 * 2);

    // The string counts from 0 and the screen columns from 1, so these 60 characters are columns
    // 11 to 70.
    EXPECT_EQ(pc::text_row(1).substr(10, 60),
              "                   Joystick Calibration                     ");
    EXPECT_EQ(pc::text_row(2).substr(10, 60), std::string(60, ' '));
    EXPECT_EQ(pc::text_row(3).substr(10, 60),
              "  Push the joystick to TOP   and press the joystick button  ");
    EXPECT_EQ(pc::text_row(9).substr(10, 60),
              "  Pull the joystick to RIGHT and press the joystick button  ");
    EXPECT_EQ(pc::text_row(11).substr(10, 60),
              "Release the joystick to center and press the joystick button");
    EXPECT_EQ(pc::text_cell(11, 1).attr, 0x41) << "blue letters on red";
    EXPECT_EQ(pc::text_cell(70, 11).attr, 0x41);
    // The mask 0x70 keeps only the background bits, so the letter colour is left out of the
    // comparison. The cells checked lie just right of the block, just left of it and just below
    // its last row.
    EXPECT_EQ(pc::text_cell(71, 11).attr & 0x70, 0x10) << "blue ground outside the block";
    EXPECT_EQ(pc::text_cell(10, 5).attr & 0x70, 0x10);
    EXPECT_EQ(pc::text_cell(11, 12).attr & 0x70, 0x10);
}

TEST_F(CalibrationScreenTest, EscLeavesAtAnyStepWithNothingChanged) {
    for (int esc_step = 0; esc_step < 5; ++esc_step) {
        SCOPED_TRACE(testing::Message() << "Esc during step " << esc_step + 1);
        backend = test::ScriptedBackend{};
        // Starts the clock and the script afresh for this round; the times below are counted from
        // zero. The new backend is in place before the reset attaches it.
        test::reset_emulated_pc(&backend);
        backend.time_limit_ns = 60'000 * NS_PER_MS;
        for (int i = 0; i < esc_step; ++i) {
            script_step(i);
        }
        // With esc_step 2, steps 0 and 1 are complete by 1000 ms and Esc comes at 1250, after the
        // stick's last press and before any other.
        const pc::Nanoseconds esc_at = STEP_NS * pc::Nanoseconds(esc_step + 1) + 50 * NS_PER_MS;
        // Its scan code must not be taken for the Esc that comes after it.
        backend.at(esc_at - 10 * NS_PER_MS, [] { pc::keyboard_push(KEY_ALT_RIGHT_BRACKET); });
        backend.at(esc_at, [] { pc::keyboard_push(KEY_ESC); });
        calibrate_joystick();
        // The lower bound proves that the key pushed 10 ms earlier did not end the screen; the
        // upper bound, that Esc did so promptly.
        EXPECT_GE(pc::now_ns(), esc_at);
        EXPECT_LT(pc::now_ns(), esc_at + 100 * NS_PER_MS);
        EXPECT_EQ(calibration.x_low, 1);
        EXPECT_EQ(calibration.y_low, 2);
        EXPECT_EQ(calibration.x_high, 3);
        EXPECT_EQ(calibration.y_high, 4);
        EXPECT_FALSE(fs::exists("kelvox.joy"));
    }
}

// No release is scripted, so the wait for the button to come up must itself watch for Esc.
TEST_F(CalibrationScreenTest, EscWhileTheButtonIsStillHeld) {
    set_stick(0, 0, true);
    backend.at(30 * NS_PER_MS, [] { pc::keyboard_push(KEY_ESC); });
    calibrate_joystick();
    EXPECT_LT(pc::now_ns(), 200 * NS_PER_MS);
    EXPECT_FALSE(fs::exists("kelvox.joy"));
    EXPECT_EQ(calibration.y_high, 4);
}

} // namespace
