// The host keyboard every backend runs: PC keys going down and up, typed text and a lost focus,
// through to keystrokes and shift states in the order they are made.
#include "platform/host_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/us_keyboard.h"

namespace {

using pc::PcKey;

// Second member of a PcKey, needed because two keys can share a scan code: 0x48 alone is KEYPAD_8,
// 0x48 with GREY is ARROW_UP.
constexpr bool GREY = true;
constexpr PcKey LEFT_SHIFT{pc::SCAN_LEFT_SHIFT};
constexpr PcKey RIGHT_SHIFT{pc::SCAN_RIGHT_SHIFT};
constexpr PcKey LEFT_CTRL{pc::SCAN_CTRL};
constexpr PcKey RIGHT_CTRL{pc::SCAN_CTRL, GREY};
constexpr PcKey LEFT_ALT{pc::SCAN_ALT};
constexpr PcKey RIGHT_ALT{pc::SCAN_ALT, GREY};
constexpr PcKey NUM_LOCK{pc::SCAN_NUM_LOCK};
constexpr PcKey CAPS_LOCK{pc::SCAN_CAPS_LOCK};
constexpr PcKey SCROLL_LOCK{pc::SCAN_SCROLL_LOCK};
constexpr PcKey KEYPAD_8{0x48};
constexpr PcKey KEYPAD_2{0x50};
constexpr PcKey ARROW_UP{0x48, GREY};
constexpr PcKey KEY_A{0x1E};
constexpr PcKey KEY_2{0x03};
constexpr PcKey ENTER{0x1C};

// The emulated NumLock is on from the start, so this bit is part of most expected shift states
// below.
constexpr std::uint8_t NUM = pc::SHIFT_NUM_LOCK;

// What a keyboard sent, in order: keystrokes as scan << 8 | ascii, shift states apart.
struct Sent {
    // Keeps a keystroke and a shift state from comparing equal when their numbers happen to match.
    bool shift_state;
    int value;
    bool operator==(const Sent&) const = default;
};
// The scan code fills the high byte: scan 0x1E with 'a' (0x61) gives 0x1E61, the same layout
// bioskey() returns in the last test.
Sent keystroke(int scan, int ascii) {
    return {false, scan << 8 | ascii};
}
Sent shift_state(int bits) {
    return {true, bits};
}

// Both callbacks append to one vector, so a test can check the order of a keystroke and a shift
// state and not just their presence.
class RecordingSink final : public pc::KeyboardSink {
  public:
    void push_keystroke(pc::Keystroke key) override {
        sent.push_back(keystroke(key.scan, key.ascii));
    }
    void push_shift_state(std::uint8_t bits) override { sent.push_back(shift_state(bits)); }
    // What was sent since the last call.
    std::vector<Sent> take() { return std::exchange(sent, {}); }

    std::vector<Sent> sent;
};

class HostKeyboardTest : public testing::Test {
  protected:
    // The false marks a first press; tests of the host's auto-repeat call key_down() with true
    // themselves.
    void press(PcKey key) { keys.key_down(key, false); }
    void release(PcKey key) { keys.key_up(key); }
    // The shift state sent last; -1 before any.
    int shift_state_now() const {
        // Searches backwards and removes nothing, so a state stays the answer until a newer one is
        // sent.
        for (auto it = sink.sent.rbegin(); it != sink.sent.rend(); ++it) {
            if (it->shift_state) {
                return it->value;
            }
        }
        // Sent states come from a std::uint8_t, so no real one can be -1.
        return -1;
    }
    // The keystrokes sent since the last call, in order.
    std::vector<int> keystrokes() {
        std::vector<int> strokes;
        for (const Sent& sent : sink.sent) {
            if (!sent.shift_state) {
                strokes.push_back(sent.value);
            }
        }
        // Drops the keystrokes but leaves the shift states, so that shift_state_now() still has
        // its answer after this call.
        sink.sent.erase(std::remove_if(sink.sent.begin(), sink.sent.end(),
                                       [](const Sent& s) { return !s.shift_state; }),
                        sink.sent.end());
        return strokes;
    }

    // host and sink stand before keys because members are built in declaration order and keys is
    // given access to both.
    pc::HostLocks host{};
    RecordingSink sink;
    // The window's kind: the host tells its Caps and Scroll Lock.
    pc::HostKeyboard keys{sink, [this] { return host; }};
};

TEST_F(HostKeyboardTest, EachShiftCtrlAndAltIsTrackedFromItsOwnKey) {
    press(RIGHT_SHIFT);
    EXPECT_EQ(shift_state_now(), NUM | pc::SHIFT_RIGHT) << "NumLock is on from the start";
    press(LEFT_SHIFT);
    EXPECT_EQ(shift_state_now(), NUM | pc::SHIFT_RIGHT | pc::SHIFT_LEFT);
    release(RIGHT_SHIFT);
    EXPECT_EQ(shift_state_now(), NUM | pc::SHIFT_LEFT) << "the two Shifts are apart";
    press(RIGHT_CTRL);
    press(LEFT_ALT);
    EXPECT_EQ(shift_state_now(), NUM | pc::SHIFT_LEFT | pc::SHIFT_CTRL | pc::SHIFT_ALT);
    EXPECT_TRUE(keys.alt_held());
    release(LEFT_ALT);
    EXPECT_FALSE(keys.alt_held());
    press(RIGHT_ALT);
    EXPECT_TRUE(keys.alt_held()) << "either Alt";
    // Left Ctrl goes down before Right Ctrl comes up. Both share the SHIFT_CTRL bit, so it may
    // clear only when neither is held.
    press(LEFT_CTRL);
    release(RIGHT_CTRL);
    EXPECT_EQ(shift_state_now(), NUM | pc::SHIFT_LEFT | pc::SHIFT_CTRL | pc::SHIFT_ALT)
        << "the left Ctrl still holds";
    // Left Shift, Left Ctrl and Right Alt are still down and get no key_up(), so the lost focus
    // itself has to clear their bits.
    keys.focus_lost();
    EXPECT_EQ(shift_state_now(), NUM) << "keys released meanwhile are not held any more";
    EXPECT_FALSE(keys.alt_held());
    EXPECT_EQ(keystrokes(), std::vector<int>{}) << "modifiers type nothing";
}

TEST_F(HostKeyboardTest, NumLockIsTheEmulatedOneAndItsKeyTogglesIt) {
    press(KEYPAD_8);
    keys.text("8"); // what the host types for it is not a second keystroke
    EXPECT_EQ(keystrokes(), std::vector<int>{0x48 << 8 | '8'});
    press(NUM_LOCK);
    // If the repeat toggled as well, the lock would be on again and the state below would be NUM
    // instead of 0.
    keys.key_down(NUM_LOCK, true); // the host's repeat while it is held
    release(NUM_LOCK);
    EXPECT_EQ(shift_state_now(), 0);
    press(KEYPAD_8);
    // With NumLock off the key keeps its scan code but carries ascii 0, so the keystroke is
    // 0x4800.
    EXPECT_EQ(keystrokes(), std::vector<int>{0x48 << 8});
    press(NUM_LOCK);
    release(NUM_LOCK);
    EXPECT_EQ(shift_state_now(), NUM);
    press(KEYPAD_2);
    press(ARROW_UP);
    EXPECT_EQ(keystrokes(), (std::vector<int>{0x50 << 8 | '2', 0x48 << 8}))
        << "the grey arrow never types a digit";
}

// A PC BIOS lets Shift reverse NumLock on the keypad; here the digit has to survive Shift.
TEST_F(HostKeyboardTest, AKeypadDigitStaysADigitWithEitherShiftHeld) {
    struct Case {
        const char* shift;
        PcKey key;
        std::uint8_t bit;
    };
    const Case cases[] = {{"Right Shift", RIGHT_SHIFT, pc::SHIFT_RIGHT},
                          {"Left Shift", LEFT_SHIFT, pc::SHIFT_LEFT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        press(c.key);
        press(KEYPAD_8);
        EXPECT_EQ(keystrokes(), std::vector<int>{0x48 << 8 | '8'});
        // The button still reads as held, so the forcefield or the pause works alongside.
        EXPECT_EQ(shift_state_now(), NUM | c.bit);
        // Without this release Right Shift would still be held in the Left Shift case and add its
        // bit to the state.
        release(c.key);
    }
}

// A letter's keystroke joins the scan of the pressed key to the text that follows it, while Enter
// needs no text. The accented e keeps scan 0x03 and becomes 0x82, its code page 437 byte.
TEST_F(HostKeyboardTest, TypedTextAndKeysBecomeKeystrokesInOrder) {
    press(KEY_A);
    keys.text("a");
    press(KEY_2);
    keys.text("\xC3\xA9"); // e acute, UTF-8
    press(ENTER);
    // The character decides the scan here: KEY_A is 0x1E, yet 'q' is expected with 0x10, where Q
    // sits on a US keyboard.
    keys.key_down(KEY_A, false, U'q'); // a host that tells the character with the key
    keys.key_down(KEY_A, true, U'q');  // and its repeat
    EXPECT_EQ(keystrokes(), (std::vector<int>{0x1E << 8 | 'a', 0x03 << 8 | 0x82, 0x1C << 8 | '\r',
                                              0x10 << 8 | 'q', 0x10 << 8 | 'q'}));
}

TEST_F(HostKeyboardTest, AShiftStateIsSentAfterItsKeystrokeAndOnlyWhenItChanges) {
    keys.send_shift_state();
    keys.send_shift_state();
    EXPECT_EQ(sink.take(), std::vector<Sent>{shift_state(NUM)});
    press(KEY_A);
    keys.text("a");
    // A plain letter changes no shift bit, so neither its press nor its release may add a state.
    release(KEY_A);
    EXPECT_EQ(sink.take(), std::vector<Sent>{keystroke(0x1E, 'a')});
    press(RIGHT_SHIFT);
    keys.key_down(RIGHT_SHIFT, true);
    EXPECT_EQ(sink.take(), std::vector<Sent>{shift_state(NUM | pc::SHIFT_RIGHT)});
    keys.key_down({pc::SCAN_INS, GREY}, false);
    EXPECT_EQ(sink.take(),
              (std::vector<Sent>{keystroke(pc::SCAN_INS, 0),
                                 shift_state(NUM | pc::SHIFT_RIGHT | pc::SHIFT_INSERT)}))
        << "Ins toggles the insert bit after its keystroke";
}

TEST_F(HostKeyboardTest, CapsAndScrollLockAreTheHostsWhenItTellsThem) {
    host.caps_lock = true;
    press(CAPS_LOCK);
    EXPECT_EQ(shift_state_now(), NUM | pc::SHIFT_CAPS_LOCK);
    // The locks change between press and release, so the release has to report what the host says
    // now and not what the press found.
    host = {.caps_lock = false, .scroll_lock = true};
    release(CAPS_LOCK);
    EXPECT_EQ(shift_state_now(), NUM | pc::SHIFT_SCROLL_LOCK) << "the key itself toggles nothing";
    host = {};
    // No key moves here; the change is noticed because send_shift_state() brings in the host's
    // locks afresh.
    keys.send_shift_state();
    EXPECT_EQ(shift_state_now(), NUM) << "a change of the host's locks alone";
}

TEST(HostKeyboardEmulatedLocks, LockKeysToggleTheirLocksWhenTheHostCannotTellThem) {
    RecordingSink sink;
    // With no function to ask for the host's locks, the keyboard has to keep Caps and Scroll Lock
    // itself, by toggling.
    pc::HostKeyboard keys(sink, nullptr);
    keys.key_down(CAPS_LOCK, false);
    keys.key_down(CAPS_LOCK, true);
    keys.key_up(CAPS_LOCK);
    EXPECT_EQ(sink.take().back(), shift_state(NUM | pc::SHIFT_CAPS_LOCK))
        << "a repeat does not toggle the lock again";
    keys.key_down(SCROLL_LOCK, false);
    keys.key_down(LEFT_CTRL, false);
    keys.focus_lost();
    EXPECT_EQ(sink.take().back(), shift_state(NUM | pc::SHIFT_CAPS_LOCK | pc::SHIFT_SCROLL_LOCK))
        << "held keys let go, locks kept";
    // Second presses of Caps Lock and NumLock turn both off, which leaves Scroll Lock as the one
    // bit set.
    keys.key_down(CAPS_LOCK, false);
    keys.key_down(NUM_LOCK, false);
    EXPECT_EQ(sink.take().back(), shift_state(pc::SHIFT_SCROLL_LOCK));
}

TEST(PcKeyboardSink, KeystrokesAndTheShiftStateGoIntoThePc) {
    // The PC's keyboard state lives outside the objects made here, so keys left by another test
    // must go first.
    pc::reset_keyboard();
    pc::PcKeyboardSink into_pc;
    pc::HostKeyboard keys(into_pc, nullptr);
    keys.send_shift_state();
    keys.key_down(KEYPAD_2, false);
    EXPECT_EQ(pc::keyboard_shift_state(), NUM);
    // The read takes 0x5032 out of the buffer; the zero count after it shows that one press stored
    // just one keystroke.
    EXPECT_EQ(bioskey(pc::BIOSKEY_READ), 0x50 << 8 | '2');
    EXPECT_EQ(pc::keyboard_buffered(), 0);
}

} // namespace
