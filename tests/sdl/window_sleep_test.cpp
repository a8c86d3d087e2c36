/*
 * Checks how long the window may sleep and what wakes it. With a wake event and no joystick,
 * window_sleep allows one long sleep inside the event wait; otherwise it asks for a look every 4
 * milliseconds. The long sleep depends on the mailbox calling its wake, so the later tests count
 * those calls: one for a picture that finds the mailbox empty, none for its replacement, and one
 * for the close.
 */
#include "platform/sdl/window_sleep.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/sdl/frame_mailbox.h"

namespace {

// The width serves as the picture's mark: a test tells by it alone which of several posts it took.
pc::IndexedFrame picture(int width) {
    pc::IndexedFrame frame;
    frame.width = width;
    frame.height = 1;
    frame.indices.assign(std::size_t(width), 0);
    return frame;
}

TEST(WindowSleep, SleepsInTheEventWaitWithoutAJoystick) {
    const sdl::WindowSleep sleep = sdl::window_sleep(false, true);
    EXPECT_TRUE(sleep.in_event_wait);
    // Long enough to stay asleep most of the time, short enough to pass on a signal soon.
    EXPECT_GE(sleep.longest, std::chrono::milliseconds(50));
    EXPECT_LE(sleep.longest, std::chrono::milliseconds(250));
}

TEST(WindowSleep, LooksEveryFewMillisecondsWithAJoystick) {
    const sdl::WindowSleep sleep = sdl::window_sleep(true, true);
    EXPECT_FALSE(sleep.in_event_wait);
    EXPECT_EQ(sleep.longest, std::chrono::milliseconds(4));
}

TEST(WindowSleep, LooksEveryFewMillisecondsWithoutAWakeEvent) {
    const sdl::WindowSleep sleep = sdl::window_sleep(false, false);
    EXPECT_FALSE(sleep.in_event_wait);
    EXPECT_EQ(sleep.longest, std::chrono::milliseconds(4));
}

TEST(FrameMailboxWake, APictureWakesTheWindowOnceUntilTaken) {
    sdl::FrameMailbox frames;
    int wakes = 0;
    frames.wake_with([&] { ++wakes; });
    pc::IndexedFrame posted = picture(3);
    frames.post(posted);
    EXPECT_EQ(wakes, 1);
    posted = picture(5);
    frames.post(posted); // replaces the one not yet taken: its wake is still on the way
    EXPECT_EQ(wakes, 1);
    pc::IndexedFrame taken;
    ASSERT_TRUE(frames.take(taken));
    EXPECT_EQ(taken.width, 5);
    // The mailbox holds one picture, so the 3 is gone for good. The take before this emptied it,
    // which is why the next post wakes again and the count reaches 2.
    EXPECT_FALSE(frames.take(taken));
    posted = picture(7);
    frames.post(posted);
    EXPECT_EQ(wakes, 2);
    ASSERT_TRUE(frames.take(taken));
    EXPECT_EQ(taken.width, 7);
}

TEST(FrameMailboxWake, TheProgramsEndWakesTheWindow) {
    sdl::FrameMailbox frames;
    int wakes = 0;
    frames.wake_with([&] { ++wakes; });
    EXPECT_TRUE(frames.open());
    pc::IndexedFrame posted = picture(3);
    frames.post(posted);
    frames.close(); // even with a picture waiting
    // One wake is for the picture and one for the close, which is not held back by the wake still
    // pending.
    EXPECT_EQ(wakes, 2);
    EXPECT_FALSE(frames.open());
    // The picture was never taken, yet a closed mailbox reports false. A wait of zero only looks
    // and does not block.
    EXPECT_FALSE(frames.wait_for(std::chrono::milliseconds(0)));
}

TEST(FrameMailboxWake, WorksWithoutAWake) {
    // wake_with is not called here, so post has nothing to call and the picture must still pass
    // through wait_for and take.
    sdl::FrameMailbox frames;
    pc::IndexedFrame posted = picture(3);
    frames.post(posted);
    EXPECT_TRUE(frames.wait_for(std::chrono::milliseconds(0)));
    pc::IndexedFrame taken;
    EXPECT_TRUE(frames.take(taken));
    EXPECT_EQ(taken.width, 3);
}

} // namespace
