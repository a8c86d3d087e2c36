// The whole emulated PC as it is switched on.
#pragma once

namespace pc {

// Every service back to power-on: clock at 0, no look at input yet, keyboard empty, speaker
// off, game port empty, graphics closed, the start-up text screen. The installed backend stays.
void power_on();

} // namespace pc
