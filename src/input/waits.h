// The wait every help screen and the Top Forty end with.
#pragma once

// About a second, then the first key's first code or 1 for the first button.
int wait_for_key_or_button();
// What the last wait_for_key_or_button returned; after the closing screen, the exit status.
inline int last_wait_result = 0;
