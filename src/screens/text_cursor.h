// The hardware text cursor, hidden on every text screen.
#pragma once

// Hardware text cursor off through the video BIOS.
void hide_text_cursor();
