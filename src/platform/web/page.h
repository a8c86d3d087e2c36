// The page around the program: its clock, its sleep, its canvas, its audio and its gamepads.
// The one place the C++ side calls into the browser; each call is a line of the page's script.
#pragma once

#include <cstdint>

#include "platform/gameport.h"

namespace web::page {

// The program's monotonic clock, in nanoseconds: the page's, or a replay's, which its bar runs
// faster or holds.
std::int64_t now_ns();
// Lets the browser run for about duration_ns (its timers round up to a few milliseconds); ends
// early, and returns true, when a key or a gamepad brings input for the program.
bool sleep_ns(std::int64_t duration_ns);
// Asks for the picture at the next animation frame.
void picture_changed();

// The sample rate of the running audio output; 0 while there is none.
int audio_rate_hz();
// The output's sample that is being made about now: samples handed over for later ones play.
double audio_frame_now();
// Hands samples to the output, the first to be played as its sample first_frame.
void audio_samples(const float* samples, int count, double first_frame);

// Joystick A from the page's first gamepad; false, and the state untouched, when it has none
// connected.
bool read_gamepad(pc::JoystickState& state);

// Whether the page is out of the player's sight (its tab hidden, its window not in front) and
// the emulated PC is to stand still; never while the address says run-hidden.
bool away();

// What the page's storage answers (kelvox_store.js).
enum class StoreAnswer { DONE = 0, BUSY = 1, FULL = 2, FAILED = 3 };
// Takes the site's lock on the file at path and brings its stored bytes into the folder.
StoreAnswer store_fetch_locked(const char* path);
// Keeps the file at path in the browser's storage when changed, tells the other tabs, unlocks.
StoreAnswer store_keep_unlock(const char* path, bool changed);

// The program has ended with status.
void program_ended(int status);

} // namespace web::page
