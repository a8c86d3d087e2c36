// The codes getch gives for the keys the game's screens answer to.
#pragma once

#include "platform/us_keyboard.h"

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
// Second codes of extended keys (after a 0): the keys' scan codes; Up and Down equal 'H' and 'P'.
using pc::SCAN_DOWN;
using pc::SCAN_LEFT;
using pc::SCAN_RIGHT;
using pc::SCAN_UP;
