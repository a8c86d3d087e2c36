// The game port: four one-shots started by a write to 0x201, and joystick A's buttons.
#include "platform/gameport.h"

#include <algorithm>

#include "platform/failure_report.h"
#include "platform/input_watch.h"

namespace pc {
namespace {

JoystickState stick{};
bool absence_told = false;
bool one_shots_fired = false;
Nanoseconds one_shots_fired_ns = 0;

// Joystick B and its buttons are not there: its axis bits stay 0, its button bits read up.
constexpr std::uint8_t PORT_BUTTONS_B = 0xC0;
// What a read of an I/O port gives where no device answers.
constexpr std::uint8_t OPEN_BUS = 0xFF;
constexpr int BYTE_BITS = 8;

// How long an axis one-shot stays on for a stick position -1..1.
Nanoseconds one_shot_ns(float position) {
    const double fraction = (double(std::clamp(position, -1.0f, 1.0f)) + 1.0) / 2.0;
    return ONE_SHOT_BASE_NS + Nanoseconds(fraction * double(ONE_SHOT_RANGE_NS));
}

bool one_shot_running(float position) {
    return one_shots_fired && now_ns() < one_shots_fired_ns + one_shot_ns(position);
}

std::uint8_t game_port_status() {
    // Only joystick steering reads the port: a player who turned the joystick on hears once why
    // nothing moves.
    if (!stick.connected && !absence_told) {
        report_failure("no joystick: none is connected, so the stick reads centred");
        absence_told = true;
    }
    // Without a joystick the pots read as centred and the buttons as up.
    const JoystickState seen = stick.connected ? stick : JoystickState{};
    std::uint8_t status = PORT_BUTTONS_B;
    if (one_shot_running(seen.x)) {
        status |= PORT_AXIS_AX;
    }
    if (one_shot_running(seen.y)) {
        status |= PORT_AXIS_AY;
    }
    if (!seen.button1) {
        status |= PORT_BUTTON_A1;
    }
    if (!seen.button2) {
        status |= PORT_BUTTON_A2;
    }
    return status;
}

std::uint8_t read_port_byte(int port) {
    return port == GAME_PORT ? game_port_status() : OPEN_BUS;
}

} // namespace

void set_joystick(const JoystickState& state) {
    if (state != stick) {
        note_input({.kind = InputEvent::Kind::JOYSTICK, .stick = state});
    }
    stick = state;
    if (stick.connected)
        absence_told = false;
}
JoystickState joystick() {
    return stick;
}

void reset_gameport() {
    stick = JoystickState{};
    absence_told = false;
    one_shots_fired = false;
    one_shots_fired_ns = 0;
}

} // namespace pc

void outport(int port, int) {
    pc::charge_ns(pc::PORT_CALL_COST_NS);
    // Only the game port listens; any byte written to it starts the one-shots.
    if (port == pc::GAME_PORT || port + 1 == pc::GAME_PORT) {
        pc::one_shots_fired = true;
        pc::one_shots_fired_ns = pc::now_ns();
    }
}

int inport(int port) {
    pc::look_at_input();
    const int low = pc::read_port_byte(port);
    const int high = pc::read_port_byte(port + 1);
    pc::charge_ns(pc::PORT_CALL_COST_NS);
    return high << pc::BYTE_BITS | low;
}
