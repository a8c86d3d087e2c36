#include "screens/text_cursor.h"

#include <cstdint>

#include "platform/textscreen.h"

namespace {

// The cursor's start and end line that switch the hardware cursor off.
constexpr std::uint8_t CURSOR_OFF_LINE = 0x20;

} // namespace

void hide_text_cursor() {
    REGS regs{};
    regs.h.ah = pc::VIDEO_READ_CURSOR;
    regs.h.bh = 0;
    int86(pc::VIDEO_BIOS_INTERRUPT, &regs, &regs);
    regs.h.ah = pc::VIDEO_SET_CURSOR_SHAPE;
    regs.h.ch = CURSOR_OFF_LINE;
    regs.h.cl = CURSOR_OFF_LINE;
    int86(pc::VIDEO_BIOS_INTERRUPT, &regs, &regs);
}
