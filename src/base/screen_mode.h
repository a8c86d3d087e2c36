// Leaving graphics for good, on the way out of the program.
#pragma once

// Screen to graphics mode and back to the start-up text mode, then the library closed.
void shut_graphics();
