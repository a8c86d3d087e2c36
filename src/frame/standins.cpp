// Temporary stand-ins for functions whose real versions have not landed yet; each entry goes
// when its real one arrives, and the file goes when all have.
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

#include "files/shape_file.h"
#include "files/top_forty.h"
#include "frame/globals.h"
#include "frame/menu.h"
#include "input/joystick.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/gameport.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/textscreen.h"
#include "screens/screens.h"

namespace {

class SilentBackend : public pc::Backend {
  public:
    bool has_adapter(pc::Adapter) override { return true; }
    void wait_until(pc::Nanoseconds deadline) override { pc::advance_clock_to(deadline); }
    void poll_input() override {}
    void speaker_event(const pc::SpeakerEvent&) override {}
};

SilentBackend silent;
pc::Backend* installed = &silent;
pc::Nanoseconds clock_ns = 0;
std::deque<pc::Keystroke> keys;
std::uint8_t shift_bits = 0;
int pending_scan = -1;
pc::JoystickState stick;
pc::VideoMode mode = pc::VideoMode::TEXT;
int last_result = grOk;
std::string screen(pc::TEXT_COLS* pc::TEXT_ROWS, ' ');
int cursor = 0;

void teletype(const char* text) {
    for (; *text; ++text) {
        if (*text == '\r')
            cursor -= cursor % pc::TEXT_COLS;
        else if (*text == '\n')
            cursor += pc::TEXT_COLS;
        else
            screen[static_cast<std::size_t>(cursor++)] = *text;
        if (cursor >= pc::TEXT_COLS * pc::TEXT_ROWS) {
            screen.erase(0, pc::TEXT_COLS);
            screen.append(pc::TEXT_COLS, ' ');
            cursor -= pc::TEXT_COLS;
        }
    }
}

} // namespace

namespace pc {
Backend& backend() {
    return *installed;
}
void install_backend(Backend* backend) {
    installed = backend ? backend : &silent;
}
Nanoseconds now_ns() {
    return clock_ns;
}
void charge_ns(Nanoseconds cost) {
    clock_ns += cost;
}
void wait_until_ns(Nanoseconds deadline) {
    if (deadline <= clock_ns)
        installed->poll_input();
    else
        installed->wait_until(deadline);
}
void advance_clock_to(Nanoseconds t) {
    if (t > clock_ns)
        clock_ns = t;
}
void reset_clock() {
    clock_ns = 0;
}
bool keyboard_push(Keystroke key) {
    if (keys.size() >= KEYBOARD_BUFFER_SLOTS)
        return false;
    keys.push_back(key);
    return true;
}
void keyboard_set_shift_state(std::uint8_t bits) {
    shift_bits = bits;
}
std::uint8_t keyboard_shift_state() {
    return shift_bits;
}
int keyboard_buffered() {
    return int(keys.size());
}
void reset_keyboard() {
    keys.clear();
    shift_bits = 0;
    pending_scan = -1;
}
void set_joystick(const JoystickState& state) {
    stick = state;
}
JoystickState joystick() {
    return stick;
}
void reset_gameport() {
    stick = {};
}
void reset_speaker() {}
VideoMode video_mode() {
    return mode;
}
void reset_graphics() {
    mode = VideoMode::TEXT;
}
std::string text_screen_utf8() {
    std::string text;
    for (int row = 0; row < TEXT_ROWS; ++row)
        text += screen.substr(std::size_t(row * TEXT_COLS), TEXT_COLS) + "\n";
    return text;
}
void reset_text_screen() {
    screen.assign(TEXT_COLS * TEXT_ROWS, ' ');
    cursor = 0;
}
void capture_frame(Frame& frame) {
    frame.width = SCREEN_WIDTH;
    frame.height = EGA_HEIGHT;
    frame.pixels.assign(std::size_t(frame.width * frame.height), 0);
}
bool write_png(const std::string& path, const Frame&) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}
} // namespace pc

void delay(unsigned ms) {
    pc::wait_until_ns(pc::now_ns() + ms * pc::NS_PER_MS);
}
int kbhit() {
    pc::charge_ns(pc::KEYBOARD_CALL_COST_NS);
    pc::backend().poll_input();
    return pending_scan >= 0 || !keys.empty();
}
int getch() {
    if (pending_scan >= 0) {
        int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    while (keys.empty())
        delay(1);
    pc::Keystroke key = keys.front();
    keys.pop_front();
    if (key.ascii == 0)
        pending_scan = key.scan;
    return key.ascii;
}
void cputs(const char* text) {
    teletype(text);
}
int registerbgidriver(int driver) {
    return driver;
}
void initgraph(int* driver, int*, const char*) {
    pc::Adapter wanted = *driver == CGA ? pc::Adapter::CGA : pc::Adapter::EGA;
    last_result = pc::backend().has_adapter(wanted) ? grOk : grNotDetected;
}
int graphresult() {
    int result = last_result;
    last_result = grOk;
    return result;
}
void closegraph() {}
void setgraphmode(int) {
    mode = pc::VideoMode::GRAPHICS;
}
void restorecrtmode() {
    mode = pc::VideoMode::TEXT;
}
int int86(int, union REGS*, union REGS*) {
    return 0;
}
namespace dos {
int printf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int count = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stdout);
    teletype(text);
    return count;
}
void exit(int status) {
    throw pc::ProgramExit{status};
}
} // namespace dos

void load_shape_file() {}
void load_top_forty() {}
void load_joystick_calibration() {}
void play_title_sequence() {}
int wait_for_key_or_button() {
    delay(1000);
    while (!kbhit())
        delay(6);
    last_wait_result = getch();
    return last_wait_result;
}
void run_menu_pass() {
    restorecrtmode();
    cputs("Exit The Program");
    wait_for_key_or_button();
    quit_requested = 1;
}
void show_closing_screen() {
    wait_for_key_or_button();
}
