// The PC game port at I/O ports 0x200 and 0x201, with joystick A on it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace pc {

constexpr int GAME_PORT = 0x201;
// Axis one-shot: fixed part, and the part that grows with the stick from left/up to right/down.
constexpr Nanoseconds ONE_SHOT_BASE_NS = 22 * NS_PER_US;
constexpr Nanoseconds ONE_SHOT_RANGE_NS = 1078 * NS_PER_US;
// What one inport() or outport() cost on the machines of the time, about an IN and a loop on an
// early PC: the count's unit. A centred stick then counts about 120 and the far end about 235, so
// every calibration threshold fits the single byte that kelvox.joy keeps of it.
constexpr Nanoseconds PORT_CALL_COST_NS = 4700;

// Status bits of port 0x201.
constexpr std::uint8_t PORT_AXIS_AX = 0x01;
constexpr std::uint8_t PORT_AXIS_AY = 0x02;
constexpr std::uint8_t PORT_BUTTON_A1 = 0x10; // active low
constexpr std::uint8_t PORT_BUTTON_A2 = 0x20; // active low

// Joystick A as the host reports it; without one the stick is centred and the buttons up.
struct JoystickState {
    bool connected = false;
    float x = 0.0f; // -1.0 left .. 1.0 right
    float y = 0.0f; // -1.0 up .. 1.0 down
    bool button1 = false;
    bool button2 = false;
    bool operator==(const JoystickState&) const = default;
};

// Backend side.
void set_joystick(const JoystickState& state);
JoystickState joystick();

// Back to power-on: no joystick, one-shots idle.
void reset_gameport();

} // namespace pc

// 16-bit port write: low byte to port, high byte to port + 1. A write reaching 0x201 fires the
// one-shots.
void outport(int port, int value);
// 16-bit port read: low byte from port, high byte from port + 1 (0xFF where nothing answers).
int inport(int port);
