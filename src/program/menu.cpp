// The Functions Menu: seven lines under a highlight, moved by keys or the stick, chosen by Enter
// or the first button.
#include "program/menu.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/globals.h"
#include "base/keys.h"
#include "files/top_forty.h"
#include "game/game_loop.h"
#include "input/joystick.h"
#include "input/steering.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "screens/screens.h"
#include "screens/text_cursor.h"
#include "screens/top_forty_screen.h"

namespace {

constexpr int LINE_COLUMN = 30;
constexpr int ROW_ABOVE_LINES = 10; // line n stands on row 10 + n
constexpr int TITLE_ROW = 10;
constexpr int BOX_BOTTOM_ROW = 18;
constexpr int NOTICE_COLUMN = 20;
constexpr int NOTICE_ROW = 5;

constexpr int FIRST_LINE = 1;
constexpr int LAST_LINE = 7;
constexpr std::int16_t NO_LINE_DRAWN = 8; // differs from every line, so the first poll draws
constexpr unsigned STICK_REPEAT_MS = 200; // after the stick moved the highlight

// The menu reads the second code of Up and Down alone, so 'H' and 'P' move it too.
constexpr int KEY_UP = SCAN_UP;
constexpr int KEY_DOWN = SCAN_DOWN;

constexpr std::string_view MENU_TITLE = "   Functions Menu   ";
constexpr std::string_view BOX_BOTTOM = "                    ";
constexpr std::string_view NOTICE = "   Kelvox (c) 1987 by The Kelvox Team   ";
static_assert(MENU_TITLE.size() == 20 && BOX_BOTTOM.size() == 20);
static_assert(NOTICE.size() == 40);

void show_second_line() {
    if (keyboard_mode)
        show_keyboard_page();
    else
        calibrate_joystick();
}
void show_table() {
    refresh_top_forty(); // with the entries other copies of the game have saved since
    show_top_forty(1);
}
void toggle_keyboard_mode() {
    keyboard_mode = std::int16_t((keyboard_mode + 1) % 2);
}
void toggle_sound() {
    sound_on = std::int16_t((sound_on + 1) % 2);
}
void play_if_steerable() {
    // Without a calibration the stick cannot steer: point the player at the calibration instead.
    if (calibration.y_high != 0 || keyboard_mode)
        play_game();
    else
        menu_choice = 2;
}
void request_quit() {
    quit_requested = 1;
}

struct MenuLine {
    std::string_view text_when_set;
    std::string_view text_when_clear;
    const std::int16_t* flag; // null: one text
    void (*action)();
};

constexpr MenuLine MENU_LINES[LAST_LINE] = {
    {"Display Instructions", "Display Instructions", nullptr, show_instructions},
    {" Keyboard Explained ", " Calibrate Joystick ", &keyboard_mode, show_second_line},
    {" View The Top Forty ", " View The Top Forty ", nullptr, show_table},
    {"  Turn Joystick On  ", "  Turn Keyboard On  ", &keyboard_mode, toggle_keyboard_mode},
    {"   Turn Sound Off   ", "   Turn Sound On    ", &sound_on, toggle_sound},
    {"     Play Kelvox    ", "     Play Kelvox    ", nullptr, play_if_steerable},
    {"  Exit The Program  ", "  Exit The Program  ", nullptr, request_quit},
};

constexpr bool every_text_fills_the_box() {
    for (const MenuLine& menu_line : MENU_LINES)
        if (menu_line.text_when_set.size() != 20 || menu_line.text_when_clear.size() != 20)
            return false;
    return true;
}
static_assert(every_text_fills_the_box());

void put_text(int col, int row, std::string_view text) {
    gotoxy(col, row);
    cputs(std::string(text).c_str());
}

void draw_fixed_part() {
    textbackground(BLUE);
    clrscr();
    textcolor(RED);
    put_text(NOTICE_COLUMN, NOTICE_ROW, NOTICE);
    textbackground(GREEN);
    textcolor(RED);
    put_text(LINE_COLUMN, TITLE_ROW, MENU_TITLE);
    put_text(LINE_COLUMN, BOX_BOTTOM_ROW, BOX_BOTTOM);
}

void draw_lines() {
    for (int line = FIRST_LINE; line <= LAST_LINE; ++line) {
        const MenuLine& menu_line = MENU_LINES[line - 1];
        if (line == menu_choice) {
            textbackground(RED);
            textcolor(YELLOW);
        } else {
            textbackground(CYAN);
            textcolor(BLUE);
        }
        const bool set = menu_line.flag == nullptr || *menu_line.flag != 0;
        put_text(LINE_COLUMN, ROW_ABOVE_LINES + line,
                 set ? menu_line.text_when_set : menu_line.text_when_clear);
    }
}

// Polls until Enter or the first button; the highlight follows keys and stick meanwhile.
void poll_until_chosen() {
    std::int16_t last_drawn = NO_LINE_DRAWN;
    unsigned poll_delay_ms = 0;
    for (;;) {
        int key = 0;
        if (menu_choice != last_drawn) {
            draw_lines();
            last_drawn = menu_choice;
        }
        idle_counter = std::int16_t(idle_counter + 1);
        delay(poll_delay_ms);
        if (kbhit())
            key = getch();
        poll_delay_ms = 0;
        // A typed key comes before the stick, so the keyboard can always leave the menu.
        if (key == 0 && keyboard_mode == 0 && calibration.y_high > 0) {
            if (read_joystick_axis(AXIS_Y, calibration.y_low, calibration.y_high) == -1) {
                key = KEY_UP;
                poll_delay_ms = STICK_REPEAT_MS;
            }
            if (read_joystick_axis(AXIS_Y, calibration.y_low, calibration.y_high) == 1) {
                key = KEY_DOWN;
                poll_delay_ms = STICK_REPEAT_MS;
            }
        }
        if (key == KEY_UP && menu_choice > FIRST_LINE)
            menu_choice = std::int16_t(menu_choice - 1);
        if (key == KEY_DOWN && menu_choice < LAST_LINE)
            menu_choice = std::int16_t(menu_choice + 1);
        if (key == KEY_ENTER || button_pressed(BUTTON_1))
            return;
    }
}

} // namespace

void run_menu_pass() {
    restorecrtmode();
    hide_text_cursor();
    draw_fixed_part();
    poll_until_chosen();
    MENU_LINES[menu_choice - 1].action();
}
