/*
 * Sorts each key-down from the page into one for the PC, for full screen or for the browser; only
 * the first kind reaches the host keyboard.
 */
#include "platform/web/web_keyboard.h"

#include "platform/us_keyboard.h"

namespace web {

KeyUse key_down(pc::HostKeyboard& keys, std::string_view code, char32_t typed, bool repeat) {
    const std::optional<pc::PcKey> key = pc_key_at(code);
    if (!key) {
        return KeyUse::BROWSER;
    }
    // Tested before the key is handed on, so the PC never gets that Enter; a plain Enter passes.
    if ((key->scan == pc::SCAN_ENTER && keys.alt_held()) || key->scan == pc::SCAN_F11) {
        return KeyUse::FULLSCREEN;
    }
    if (key->scan == pc::SCAN_F5 || key->scan == pc::SCAN_F12) {
        return KeyUse::BROWSER; // reload and the developer tools
    }
    keys.key_down(*key, repeat, typed);
    return KeyUse::GAME;
}

void key_up(pc::HostKeyboard& keys, std::string_view code) {
    if (const std::optional<pc::PcKey> key = pc_key_at(code)) {
        keys.key_up(*key);
    }
}

} // namespace web
