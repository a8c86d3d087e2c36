#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/power_on.h"
#include "platform/sdl/frame_mailbox.h"
#include "platform/sdl/host_input.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/textscreen.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds WAIT{600};
constexpr milliseconds INPUT_AFTER{30};

void hide_cursor() {
    REGS regs{};
    regs.h.ah = pc::VIDEO_SET_CURSOR_SHAPE;
    regs.h.ch = 0x20; // the hiding bit
    regs.h.cl = 0;
    int86(pc::VIDEO_BIOS_INTERRUPT, &regs, &regs);
}

void open_graphics() {
    registerbgidriver(EGA);
    int driver = EGA;
    int mode = EGAHI;
    initgraph(&driver, &mode, "");
}

struct Screen {
    const char* name;
    void (*set_up)();
    bool input_ends_wait;
};

// Real waits on the host's clock: input comes 30 ms into a 600 ms wait, margins of a quarter
// second that a busy host does not cross. Only a text screen with nothing to show or sound runs
// ahead, so only there may input end a wait, else a key would wait for the end of a run ahead.
TEST(SdlBackendWaits, InputEndsAWaitOnlyOnAQuietTextScreen) {
    const Screen screens[] = {
        {"text screen, cursor hidden", hide_cursor, true},
        {"text screen, cursor showing", [] {}, false},
        {"graphics screen", open_graphics, false},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        pc::power_on();
        sdl::HostInputQueue input;
        sdl::FrameMailbox frames;
        sdl::SdlBackend backend(input, nullptr, &frames);
        input.wake_with([&backend] { backend.input_arrived(); });
        pc::install_backend(&backend);
        screen.set_up();
        backend.poll_input(); // the screen is posted: nothing new to show
        const pc::Nanoseconds deadline =
            pc::now_ns() + pc::Nanoseconds(std::chrono::nanoseconds(WAIT).count());
        std::thread typist([&input] {
            std::this_thread::sleep_for(INPUT_AFTER);
            input.push_keystroke({'a', 0x1E});
        });
        const auto start = std::chrono::steady_clock::now();
        backend.wait_until(deadline);
        const auto waited = std::chrono::steady_clock::now() - start;
        typist.join();
        EXPECT_EQ(pc::now_ns(), deadline) << "the emulated clock stops short of the deadline";
        // Half the wait between the two: the wait's end is anchored at the backend's making, a
        // few milliseconds before start in a slow build.
        if (screen.input_ends_wait) {
            EXPECT_LT(waited, WAIT / 2) << "the input did not end the wait";
        } else {
            EXPECT_GE(waited, WAIT / 2) << "the input ended the wait";
        }
        pc::install_backend(nullptr);
    }
}

} // namespace
