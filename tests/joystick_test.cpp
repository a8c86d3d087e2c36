// Joystick A: the axis count against its thresholds, steering, the buttons, the thresholds.
#include <vector>

#include "base/board.h"
#include "input/joystick.h"
#include "platform/clock.h"
#include "platform/gameport.h"
#include "support/emulated_pc_fixture.h"

namespace {

// Counts the emulated port gives for the stick at the left/top, centre and right/bottom.
constexpr int COUNT_LOW_END = 5;
// Both halves of the travel are 115 counts wide, which is why the thresholds below use the same
// quarter, 28, on each side.
constexpr int COUNT_CENTRE = 120;
constexpr int COUNT_HIGH_END = 235;
// The thresholds a full calibration of that stick gives.
constexpr std::int16_t LOW_THRESHOLD = 28;
// 120 + 3 * 28, with the quarter 115 / 4 cut to a whole number before it is multiplied.
constexpr std::int16_t HIGH_THRESHOLD = 204;

class JoystickTest : public test::EmulatedPcTest {
  protected:
    // Steering writes its direction into the global game state, so that is cleared along with the
    // thresholds before and after each test.
    void SetUp() override {
        test::EmulatedPcTest::SetUp();
        calibration = JoystickCalibration{};
        game = GameState{};
    }
    void TearDown() override {
        calibration = JoystickCalibration{};
        game = GameState{};
        test::EmulatedPcTest::TearDown();
    }
    static void stick(float x, float y, bool button1 = false, bool button2 = false) {
        pc::JoystickState state;
        state.connected = true;
        state.x = x;
        state.y = y;
        state.button1 = button1;
        state.button2 = button2;
        pc::set_joystick(state);
    }
};

TEST_F(JoystickTest, AxisReadAgainstItsThresholds) {
    struct Case {
        const char* name;
        float position;
        int low;
        int high;
        int expected;
    };
    // The thresholds are cut to 16 bits first: 40000 becomes -25536, which with 25536 adds up to 0
    // and so asks for the raw count, and 65636 becomes 100, below the centred count of 120. The
    // high test comes before the low one, and both are strict, so a count equal to a threshold is
    // in the dead zone.
    const Case cases[] = {
        {"left of the dead zone", -1.0f, LOW_THRESHOLD, HIGH_THRESHOLD, -1},
        {"in the dead zone", 0.0f, LOW_THRESHOLD, HIGH_THRESHOLD, 0},
        {"right of the dead zone", 1.0f, LOW_THRESHOLD, HIGH_THRESHOLD, +1},
        {"count equal to both thresholds", 0.0f, COUNT_CENTRE, COUNT_CENTRE, 0},
        {"low above high, count between: the high test wins", 0.0f, 200, 100, +1},
        {"low above high, count below both", -1.0f, 300, 100, -1},
        {"no calibration: raw count", 0.0f, 0, 0, COUNT_CENTRE},
        {"thresholds adding up to 0: raw count", 1.0f, -5, 5, COUNT_HIGH_END},
        {"adding up to 0 in 16 bits: raw count", -1.0f, 40000, 25536, COUNT_LOW_END},
        {"thresholds taken as 16-bit: 65636 is 100", 0.0f, 60, 65636, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both axes get the same position, so one expected value serves for X and Y.
        stick(c.position, c.position);
        EXPECT_EQ(read_joystick_axis(AXIS_X, c.low, c.high), c.expected);
        EXPECT_EQ(read_joystick_axis(AXIS_Y, c.low, c.high), c.expected);
    }
}

TEST_F(JoystickTest, AxisReadEndsWithSixMilliseconds) {
    stick(0.0f, 0.0f);
    // Taken after the stick is set, so the difference covers the axis read alone: 2 + 120 + 1 =
    // 123 port calls and the 6 ms wait.
    const pc::Nanoseconds start = pc::now_ns();
    EXPECT_EQ(read_joystick_axis(AXIS_Y, 0, 0), COUNT_CENTRE);
    // Two writes, the counted reads and the one that ends the loop, then the wait.
    EXPECT_EQ(pc::now_ns() - start,
              (2 + COUNT_CENTRE + 1) * pc::PORT_CALL_COST_NS + 6 * pc::NS_PER_MS);
}

// A port whose axis bits never drop: the one-shots are fired again at every poll.
class StuckAxisBackend final : public test::ScriptedBackend {
  public:
    // A write to the game port starts the one-shots again, so the axis bit stays up and only the
    // bound on the count can end the loop.
    void poll_input() override { outport(pc::GAME_PORT, 0); }
};

// Not a fixture test, as it needs a backend of its own in place of the fixture's.
TEST(JoystickStuckAxis, CountStopsAtItsBoundWithinAFewMilliseconds) {
    StuckAxisBackend stuck;
    test::reset_emulated_pc(&stuck);
    const int count = read_joystick_axis(AXIS_X, 0, 0);
    EXPECT_EQ(count, 1000);
    // The 6 ms wait and 1001 reads, each here with its backend's write too: under 10 ms of count.
    EXPECT_LT(pc::now_ns(), (6 + 10) * pc::NS_PER_MS);
    // The backend is a local object, so it has to be detached before it goes out of scope.
    test::reset_emulated_pc(nullptr);
}

TEST_F(JoystickTest, SteeringSetsBothStepsUnlessTheStickIsCentred) {
    struct Case {
        const char* name;
        float x;
        float y;
        std::int16_t dir_x;
        std::int16_t dir_y;
    };
    // The worm starts each case going right.
    const Case cases[] = {
        {"centred keeps the course", 0.0f, 0.0f, 1, 0},
        {"slightly off centre keeps the course", 0.2f, -0.2f, 1, 0},
        {"upper left", -1.0f, -1.0f, -1, -1},
        {"only down", 0.0f, 1.0f, 0, 1},
        {"only left", -1.0f, 0.0f, -1, 0},
        {"lower right", 1.0f, 1.0f, 1, 1},
    };
    // Set once for all cases, since steering only reads the thresholds.
    calibration = JoystickCalibration{LOW_THRESHOLD, LOW_THRESHOLD, HIGH_THRESHOLD, HIGH_THRESHOLD};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for each case, because steering leaves its result here and a kept course could
        // otherwise be the one before. In the case "only down" dir_x must go from 1 to 0: once
        // either axis is off centre, both steps are written, the centred one as 0.
        game.dir_x = 1;
        game.dir_y = 0;
        stick(c.x, c.y);
        steer_by_joystick();
        EXPECT_EQ(game.dir_x, c.dir_x);
        EXPECT_EQ(game.dir_y, c.dir_y);
    }
}

TEST_F(JoystickTest, EachButtonSeesItsOwnBit) {
    struct Case {
        const char* name;
        bool button1;
        bool button2;
        int first;
        int second;
    };
    const Case cases[] = {
        {"none", false, false, 0, 0},
        {"first", true, false, 1, 0},
        {"second", false, true, 0, 1},
        {"both", true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stick(0.0f, 0.0f, c.button1, c.button2);
        EXPECT_EQ(joystick_button_down(1), c.first);
        EXPECT_EQ(joystick_button_down(2), c.second);
    }
    // A default state is not connected. It follows the case with both buttons down, so a state
    // left over from there would show.
    pc::set_joystick(pc::JoystickState{});
    EXPECT_EQ(joystick_button_down(1), 0) << "no joystick: buttons up";
}

// The thresholds are worked out from the readings alone, so no emulated port is needed.
TEST(CalibrationThresholds, DerivedIn16BitArithmetic) {
    struct Case {
        const char* name;
        CalibrationReadings readings;
        JoystickCalibration expected;
    };
    // The readings run top, bottom, left, right, then the centre. In the third case right is 257:
    // 7 / 4 = 1, times 3 is 3, and x_high is 253; multiplying first would give 255. In the last
    // case -30000 - 30000 wraps to 5536, a quarter is 1384, three are 4152, and 30000 + 4152 =
    // 34152 wraps to -31384.
    const Case cases[] = {
        {"typical stick", {10, 500, 10, 500, 250, 250}, {60, 60, 436, 436}},
        {"reversed wiring: low threshold negative, truncated towards zero",
         {500, 10, 500, 10, 250, 250},
         {-62, -62, 70, 70}},
        {"quarter divided before the multiply", {0, 253, 0, 257, 250, 250}, {62, 62, 253, 250}},
        {"negative quarter truncated towards zero",
         {255, 245, 255, 245, 250, 250},
         {-1, -1, 247, 247}},
        {"differences wrap at 16 bits",
         {0, -30000, 0, -30000, 30000, 30000},
         {7500, 7500, -31384, -31384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JoystickCalibration got = calibration_thresholds(c.readings);
        EXPECT_EQ(got.x_low, c.expected.x_low);
        EXPECT_EQ(got.y_low, c.expected.y_low);
        EXPECT_EQ(got.x_high, c.expected.x_high);
        EXPECT_EQ(got.y_high, c.expected.y_high);
    }
}

} // namespace
