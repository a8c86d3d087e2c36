// The wait every help screen and the Top Forty end with.
#pragma once

// About a second, then the first key's first code or 1 for the first button.
int wait_for_key_or_button();
