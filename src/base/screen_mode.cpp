#include "base/screen_mode.h"

#include "base/globals.h"
#include "platform/graphics.h"

void shut_graphics() {
    setgraphmode(graph_mode);
    restorecrtmode();
    closegraph();
}
