// The benchmarks' graphics screen: the emulated PC switched into EGA's 640x350 mode.
#pragma once

#include <cstdio>

#include "platform/graphics.h"

// Opens EGAHI as the game does; false, with a line on standard output, when no EGA answers.
inline bool open_ega_graphics() {
    registerbgidriver(EGA);
    int driver = EGA;
    int mode = EGAHI;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        std::printf("no EGA adapter\n");
        return false;
    }
    return true;
}
