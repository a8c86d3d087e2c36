/*
 * Carries the program's requests for time, waits, sound, gamepad input and stored files to the
 * browser page. Each function of web::page calls one small JavaScript stub, which calls a function
 * on Module that must be defined by then. Flags cross as ints, and arrays and strings as addresses
 * in the WebAssembly memory. The sleep and the two store calls await a promise, which suspends the
 * C++ stack while the page's thread goes on handling events; the other calls are synchronous.
 */
#include "platform/web/page.h"

#include <emscripten.h>

namespace {

// The page's script (kelvox_page.js) defines each Module.kelvox* function these call.
EM_JS(double, js_now_ms, (), { return Module.kelvoxNow(); });
EM_ASYNC_JS(int, js_sleep_ms, (double ms), { return await Module.kelvoxSleep(ms); });
EM_JS(void, js_picture_changed, (), { Module.kelvoxPictureChanged(); });
EM_JS(int, js_audio_rate_hz, (), { return Module.kelvoxAudioRate(); });
EM_JS(double, js_audio_frame_now, (), { return Module.kelvoxAudioFrameNow(); });
// HEAPF32 counts in four-byte floats, hence the shift: address 4096 is index 1024. The subarray is
// a view into the program's memory, not a copy.
EM_JS(void, js_audio_samples, (const float* samples, int count, double first_frame), {
    Module.kelvoxAudioSamples(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), first_frame);
});
EM_JS(int, js_read_gamepad, (float* axes, int* buttons), {
    return Module.kelvoxReadGamepad(HEAPF32.subarray(axes >> 2, (axes >> 2) + 2),
                                    HEAP32.subarray(buttons >> 2, (buttons >> 2) + 2));
});
EM_JS(int, js_away, (), { return Module.kelvoxAway(); });
EM_ASYNC_JS(int, js_store_fetch_locked, (const char* path),
            { return await Module.kelvoxStoreFetchLocked(UTF8ToString(path)); });
EM_ASYNC_JS(int, js_store_keep_unlock, (const char* path, int changed),
            { return await Module.kelvoxStoreKeepUnlock(UTF8ToString(path), changed != 0); });
EM_JS(void, js_program_ended, (int status), { Module.kelvoxProgramEnded(status); });

constexpr double NS_PER_MS = 1e6;

} // namespace

namespace web::page {

std::int64_t now_ns() {
    return std::int64_t(js_now_ms() * NS_PER_MS);
}

bool sleep_ns(std::int64_t duration_ns) {
    return js_sleep_ms(double(duration_ns) / NS_PER_MS) != 0;
}

void picture_changed() {
    js_picture_changed();
}

int audio_rate_hz() {
    return js_audio_rate_hz();
}

double audio_frame_now() {
    return js_audio_frame_now();
}

void audio_samples(const float* samples, int count, double first_frame) {
    js_audio_samples(samples, count, first_frame);
}

bool read_gamepad(pc::JoystickState& state) {
    // The page's script gets views of these two arrays to fill in place; when it returns 0 they
    // are dropped and state keeps its old value.
    float axes[2] = {};
    int buttons[2] = {};
    if (js_read_gamepad(axes, buttons) == 0) {
        return false;
    }
    state = {.connected = true,
             .x = axes[0],
             .y = axes[1],
             .button1 = buttons[0] != 0,
             .button2 = buttons[1] != 0};
    return true;
}

bool away() {
    return js_away() != 0;
}

StoreAnswer store_fetch_locked(const char* path) {
    return StoreAnswer(js_store_fetch_locked(path));
}

StoreAnswer store_keep_unlock(const char* path, bool changed) {
    return StoreAnswer(js_store_keep_unlock(path, changed ? 1 : 0));
}

void program_ended(int status) {
    js_program_ended(status);
}

} // namespace web::page
