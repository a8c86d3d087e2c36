// kelvox on a web page: the program runs on the page's thread and sleeps through its waits; the
// page's script hands in its events through the functions below.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/gameport.h"
#include "platform/host_keyboard.h"
#include "platform/process.h"
#include "platform/textscreen.h"
#include "platform/web/page.h"
#include "platform/web/page_recording.h"
#include "platform/web/page_store.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_keyboard.h"

namespace {

web::WebBackend* running_backend = nullptr;
pc::HostKeyboard* keyboard = nullptr;

// The picture handed to the page last: the canvas's RGBA bytes' address, its width and height,
// the screen's width and height, the count of row spans changed, then each span's first row, row
// count, first column and column count.
std::vector<int> taken;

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

// The screen drawn into a canvas of canvas_w x canvas_h pixels, all of it when whole is not 0:
// the address of the ints above; null before the program runs.
const int* web_take_picture(int canvas_w, int canvas_h, int whole) {
    if (running_backend == nullptr) {
        return nullptr;
    }
    const std::vector<pc::RowSpan>& spans =
        running_backend->take_picture(canvas_w, canvas_h, whole != 0);
    taken.assign({int(reinterpret_cast<std::uintptr_t>(running_backend->canvas().data())), canvas_w,
                  canvas_h, running_backend->frame_width(), running_backend->frame_height(),
                  int(spans.size())});
    for (const pc::RowSpan& span : spans) {
        taken.insert(taken.end(), {span.first, span.count, span.left, span.width});
    }
    return taken.data();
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
    web::PageStore store;
    // A replay's files are its own, in memory: the player's stored ones stay out of it.
    if (web::replay_source() == nullptr) {
        pc::install_disk_store(&store);
    }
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
    pc::install_disk_store(nullptr);
    web::page::program_ended(status);
    return status;
}
