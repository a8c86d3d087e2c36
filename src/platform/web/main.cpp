// kelvox on a web page: the program runs on the page's thread and sleeps through its waits; the
// page's script hands in its events through the functions below.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/gameport.h"
#include "platform/host_keyboard.h"
#include "platform/picture_layout.h"
#include "platform/process.h"
#include "platform/textscreen.h"
#include "platform/web/page.h"
#include "platform/web/page_recording.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_keyboard.h"

namespace {

web::WebBackend* running_backend = nullptr;
pc::HostKeyboard* keyboard = nullptr;

// The picture handed to the page last: its bytes' address, width and height.
int taken[3] = {};
// Where the picture goes in the canvas: x, y, width, height, then the sharp copy's size.
int layout[6] = {};

} // namespace

extern "C" {

// A key-down with its KeyboardEvent.code and the code point it types (0 for none); what the
// page does with the key besides (web::KeyUse).
int web_key_down(const char* code, int typed, int repeat) {
    if (keyboard == nullptr) {
        return int(web::KeyUse::BROWSER);
    }
    return int(web::key_down(*keyboard, code, char32_t(typed), repeat != 0));
}

void web_key_up(const char* code) {
    if (keyboard != nullptr) {
        web::key_up(*keyboard, code);
    }
}

void web_focus_lost() {
    if (keyboard != nullptr) {
        keyboard->focus_lost();
    }
}

// The screen when it looks different since the last call: the address of three ints, the RGBA
// bytes' address, the width and the height; null when it looks the same.
const int* web_take_picture() {
    const pc::Frame* picture = running_backend ? running_backend->take_picture() : nullptr;
    if (picture == nullptr) {
        return nullptr;
    }
    taken[0] = int(reinterpret_cast<std::uintptr_t>(picture->pixels.data()));
    taken[1] = picture->width;
    taken[2] = picture->height;
    return taken;
}

// The 4:3 picture in a canvas of canvas_w x canvas_h for a frame of frame_w x frame_h: the
// address of six ints, x, y, w, h, and the whole-multiple enlargement's width and height.
const int* web_layout(int canvas_w, int canvas_h, int frame_w, int frame_h) {
    const pc::Rect picture = pc::picture_rect(canvas_w, canvas_h);
    layout[0] = picture.x;
    layout[1] = picture.y;
    layout[2] = picture.w;
    layout[3] = picture.h;
    layout[4] = frame_w * pc::whole_scale(picture.w, frame_w);
    layout[5] = frame_h * pc::whole_scale(picture.h, frame_h);
    return layout;
}

// The text screen as UTF-8 lines, for the page's test hook; valid until the next call.
const char* web_text_screen() {
    static std::string text;
    text = pc::text_screen_utf8();
    return text.c_str();
}

// Joystick A as the emulated game port has it, for the test hook: connected, then x and y in
// thousandths, then the two buttons; valid until the next call.
const int* web_joystick() {
    static int state[5] = {};
    const pc::JoystickState stick = pc::joystick();
    state[0] = stick.connected ? 1 : 0;
    state[1] = int(stick.x * 1000.0f);
    state[2] = int(stick.y * 1000.0f);
    state[3] = stick.button1 ? 1 : 0;
    state[4] = stick.button2 ? 1 : 0;
    return state;
}

// The attribute byte of the text screen's cell at 1-based col and row, for the test hook.
int web_text_attribute(int col, int row) {
    return pc::text_cell(col, row).attr;
}

} // extern "C"

int main(int argc, char** argv) {
    const std::vector<std::string> words = web::session_words({argv + 1, argv + argc});
    web::WebBackend backend;
    pc::PcKeyboardSink into_pc;
    pc::HostKeyboard keys(into_pc, nullptr);
    keys.send_shift_state();
    running_backend = &backend;
    // A replay takes no key of the player's: the page ends it by web_replay_stop.
    backend.take_input_from(web::replay_source());
    keyboard = web::replay_source() ? nullptr : &keys;
    if (!web::start_recording(words)) {
        std::fprintf(stderr, "kelvox: cannot write %s\n", web::RECORDING_PATH);
    }
    pc::install_backend(&backend);
    const int status = kelvox_main(words);
    web::stop_recording();
    pc::install_backend(nullptr);
    keyboard = nullptr;
    running_backend = nullptr;
    web::page::program_ended(status);
    return status;
}
