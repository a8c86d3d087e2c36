/*
 * Closes the graphics library last, because both mode calls need it open.
 */
#include "base/screen_mode.h"

#include "base/globals.h"
#include "platform/graphics.h"

void shut_graphics() {
    setgraphmode(profile.graph_mode);
    restorecrtmode();
    closegraph();
}
