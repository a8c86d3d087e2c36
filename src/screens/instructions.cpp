// The instructions pages on the graphics screen: EGA in two pages, CGA in three.
#include "base/board.h"
#include "base/globals.h"
#include "base/shapes.h"
#include "input/waits.h"
#include "platform/graphics.h"
#include "screens/screens.h"

namespace {

constexpr int LEFT_X = 1;
constexpr int HEADING_X = 184;
constexpr int HEADING_Y = 0;
constexpr int PROMPT_X = 216;
const char* const PROMPT = "Press Any Key to Continue";

const char* const HEADING = "Kelvox Instructions & Explainations";

// Lines 1 to 16 of the first page.
const char* const INTRODUCTION[] = {
    " Kelvox is an Arcade game using joystick or keyboard. The object of the game is",
    "to obtain as many points as possible before exhausting all of your WORMs. You  ",
    "can manuever your WORM horizontally, vertically & Diagonally. It is permissable",
    "to travel off the edges of the playing field.                                  ",
    " Once the game begins your WORM will begin travel in the direction you select. ",
    "If you don't select a direction the WORM will continue in its present direction",
    "As the WORM moves it leaves behind a WORM trail. As the game progresses objects",
    "appear on the screen. Running into them cause effects that will be explained on",
    "the following page. One vertical strip of the board is the SAFELANE. No objects",
    "fall in the SAFELANE.                                                          ",
    " The game board can be imagined as a stack of screens. Each screen is a LEVEL. ",
    "It is possible to go down LEVELs. The lower the LEVEL the faster the objects   ",
    "appear and the greater the scores obtained.                                    ",
    " At LEVEL 1 the SAFELANE is on right most lane. At LEVEL 30 the SAFELANE begins",
    "to move to the left. At level 35, it begins to move to random locations. After ",
    "LEVEL 50 play returns to the way it was at LEVEL 1, only faster.               ",
};

// Both adapters' colours stand beside the text, so one loop in show_instructions can draw the
// block for either.
struct ColouredLine {
    const char* text;
    int ega_colour;
    int cga_colour;
};

// Lines b + 1 to b + 14: below the introduction on EGA, a page of their own on CGA.
constexpr ColouredLine STATUS_AND_FORCEFIELD[] = {
    {"                           Explaining the Status Line                          ", 3, 3},
    {"SCORE:0000000    LEVEL:000    FORCEFIELD:00    WORMS:00        Ctrl-Alt to Quit", 7, 7},
    {"SCORE is the total points you have acquired at this point in this game.        ", 6, 7},
    {"LEVEL is the current LEVEL that your worm has decended to.                     ", 6, 7},
    {"FORCEFIELD is the number of turns in which you could use your forcefield.      ", 6, 7},
    {"WORMS is the number of worms you have left before the end of the game.         ", 6, 7},
    {"To Cancel the game in progress hold down the control & Alt Keys simultaneously.", 6, 7},
    {"                          Defining Forcefield & Pause                          ", 3, 3},
    {"The Forcefield is activated by pressing the first joystick button. The force-  ", 14, 3},
    {"    field allows the WORM to pass through an object without experiencing the   ", 14, 3},
    {"    effects. One forcefield is earned each time you decend a level until a max-", 14, 3},
    {"    imum of 10 forcefields is reached.                                         ", 14, 3},
    {"The PAUSE is activated by pressing the second joystick button. A PAUSE freezes ", 14, 3},
    {"    all action for 3 seconds. There is only one pause per level.               ", 14, 3},
};

// What differs between the adapters on the pages before the object page. Line numbers count text
// lines and become pixels in line_y.
struct Layout {
    int background;
    int introduction_colour;
    int status_base; // line of the status block's line 0
    int prompt_line; // EGA b + 17, CGA b + 15
    int prompt_colour;
};

constexpr Layout EGA_LAYOUT{1, 14, 16, 33, 2};
constexpr Layout CGA_LAYOUT{3, 3, 0, 15, 3};
constexpr int HEADING_COLOUR = 3;
constexpr int OBJECT_PAGE_BACKGROUND = 0;

// The CGA object page: one column, everything in colour 1.
constexpr int CGA_OBJECT_COLOUR = 1;
const char* const CGA_OBJECT_HEADING =
    "                   Defining Objects: Their Names and Effects";
constexpr int CGA_IMAGE_X = 3;
constexpr int CGA_IMAGE_TOP = 9;
// Images stand at 9, 21, 33 and so on to 189 for kind 15. The texts are spaced by the profile's
// line pitch instead, so the two stay side by side only while this step agrees with that pitch.
constexpr int CGA_IMAGE_STEP = 12;
constexpr int CGA_TEXT_X = 40;

// Indexed by CellKind.
const char* const CGA_OBJECT_TEXTS[] = {
    "Worm Head......This is you",
    "Worm Trail.....Death of Worm",
    "Clear Trail....No effect",
    "Empty Space....No effect",
    "Pigman.........Death of Worm",
    "Transport......Down one Level",
    "Palmtree.......100 - 1000 points",
    "Down Arrow.....Deevolves objects. Transport becomes Pigman, etc.",
    "Martini........Turns on Hunger mode. Gobble up objects for fun and profit",
    "Extraman.......Gain one Worm",
    "Demon..........Death of 0 - 3 Worms",
    "Super port.....Drop 6 levels",
    "Paper Spike....Turns Worm Trail to Barren Area",
    "Cross..........Erase a cross across the screen, including Barren Areas.",
    "PreBarrenArea..Kill one you've killed them all",
    "Barren Area....Death of Worm, even in Hunger Mode. Also Doesn't Erase",
};

// The EGA object page: two columns of eight, each object on one or two lines.
constexpr int EGA_OBJECT_HEADING_COLOUR = 4;
const char* const EGA_OBJECT_HEADING =
    "                   Defining Objects: Their Names and Effects                    ";
// One string heads both columns. Its second "Object Name" starts 36 characters in; at 8 pixels a
// character that is 40 + 288 = 328, the x of the second text column, so the blanks inside it
// matter.
const char* const EGA_COLUMN_HEADER = "Object Name  Effect                 Object Name      Effect";
constexpr int EGA_OBJECT_HEADING_LINE = 1;
constexpr int EGA_COLUMN_HEADER_X = 40;
constexpr int EGA_COLUMN_HEADER_LINE = 4;
// Kinds 0 to 7 go left and 8 to 15 right. The x tables below have two entries each, so a
// seventeenth kind would index past their ends.
constexpr int EGA_OBJECTS_PER_COLUMN = 8;
constexpr int EGA_IMAGE_X[] = {3, 291};
constexpr int EGA_TEXT_X[] = {40, 328};
constexpr int EGA_IMAGE_TOP = 50;
constexpr int EGA_IMAGE_STEP = 30;
constexpr int EGA_FIRST_OBJECT_LINE = 5;
// Two lines of text at most and one left empty before the next object.
constexpr int EGA_LINES_PER_OBJECT = 3;
// As a column holds an even number of objects, both objects in a row get the same colour: kinds 0
// and 8 take the first, 1 and 9 the second.
constexpr int EGA_OBJECT_COLOURS[] = {14, 9}; // alternating, from kind 0
constexpr int EGA_OBJECT_PROMPT_LINE = 34;

struct EgaObjectText {
    const char* first;
    const char* second; // nullptr: one line
};

// Indexed by CellKind.
constexpr EgaObjectText EGA_OBJECT_TEXTS[] = {
    {"Worm Head:   This is you", nullptr},
    {"Worm Trail:  Death of Worm", nullptr},
    {"Clear Trail: No effect", nullptr},
    {"Empty Space: No effect", nullptr},
    {"Pigman:      Death of Worm", nullptr},
    {"Transport:   Down one Level", nullptr},
    {"Palmtree:    100 - 1000 points", nullptr},
    {"Down Arrow:  Deevolves objects", " Transport becomes Pigman, etc."},
    {"Martini:         Turns on Hunger mode.", "   Gobble up objects for fun and profit"},
    {"Extraman:        Gain one Worm", nullptr},
    {"Demon:           Death of 0 - 3 Worms", nullptr},
    {"Super Transport: Drop 6 levels", nullptr},
    {"Sunny Island:    Turns Worm Trail into ", "   Barren Areas"},
    {"Cross:           Erase a cross across", "   the screen, including Barren Areas."},
    {"Pre Barren Area: Kill one you've killed", "   them all"},
    {"Barren Area:     Death of Worm, even", "   in Hunger Mode. Also Doesn't Erase"},
};

// Relies on BARREN_AREA being the last kind. The object pages index shape_table and their text
// tables up to this count, so a kind added at the end needs this constant moved on and a text in
// both tables.
constexpr int KIND_COUNT = BARREN_AREA + 1;

int line_y(int line) {
    return line * profile.text_line_pitch;
}

// Draws in the current colour, so the caller sets that first; draw_prompt does the same.
void draw_line(int line, const char* text) {
    outtextxy(LEFT_X, line_y(line), text);
}

void draw_prompt(int line) {
    outtextxy(PROMPT_X, line_y(line), PROMPT);
}

void draw_cga_object_page() {
    setcolor(CGA_OBJECT_COLOUR);
    outtextxy(LEFT_X, 0, CGA_OBJECT_HEADING);
    for (int kind = 0; kind < KIND_COUNT; ++kind)
        putimage(CGA_IMAGE_X, CGA_IMAGE_TOP + CGA_IMAGE_STEP * kind, shape_table[kind], COPY_PUT);
    for (int kind = 0; kind < KIND_COUNT; ++kind)
        outtextxy(CGA_TEXT_X, line_y(kind + 1), CGA_OBJECT_TEXTS[kind]);
}

void draw_ega_object_page() {
    setcolor(EGA_OBJECT_HEADING_COLOUR);
    outtextxy(LEFT_X, line_y(EGA_OBJECT_HEADING_LINE), EGA_OBJECT_HEADING);
    outtextxy(EGA_COLUMN_HEADER_X, line_y(EGA_COLUMN_HEADER_LINE), EGA_COLUMN_HEADER);
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const int column = kind / EGA_OBJECTS_PER_COLUMN;
        const int row = kind % EGA_OBJECTS_PER_COLUMN;
        putimage(EGA_IMAGE_X[column], EGA_IMAGE_TOP + EGA_IMAGE_STEP * row, shape_table[kind],
                 COPY_PUT);
    }
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const int x = EGA_TEXT_X[kind / EGA_OBJECTS_PER_COLUMN];
        const int line =
            EGA_FIRST_OBJECT_LINE + EGA_LINES_PER_OBJECT * (kind % EGA_OBJECTS_PER_COLUMN);
        const EgaObjectText& text = EGA_OBJECT_TEXTS[kind];
        setcolor(EGA_OBJECT_COLOURS[kind % 2]);
        outtextxy(x, line_y(line), text.first);
        // A null second line means that the text fits on one; the line below then stays empty.
        if (text.second)
            outtextxy(x, line_y(line + 1), text.second);
    }
    // The loop leaves the colour of the last object set, so the prompt needs its own.
    setcolor(EGA_LAYOUT.prompt_colour);
    draw_prompt(EGA_OBJECT_PROMPT_LINE);
}

} // namespace

void show_instructions() {
    const Layout& layout = on_cga() ? CGA_LAYOUT : EGA_LAYOUT;
    // Leaves the text screen for graphics. setgraphmode also clears the screen and resets the
    // drawing settings, so the colours are set after it.
    setgraphmode(profile.graph_mode);
    setbkcolor(layout.background);
    setcolor(HEADING_COLOUR);
    outtextxy(HEADING_X, HEADING_Y, HEADING);

    setcolor(layout.introduction_colour);
    int line = 1;
    for (const char* text : INTRODUCTION)
        draw_line(line++, text);

    // CGA turns to a page of its own for the status line, without a prompt.
    if (on_cga()) {
        // The wait must come before the clearing, or the introduction would vanish unread. EGA
        // skips both and draws the status block under the introduction.
        wait_for_key_or_button();
        cleardevice();
    }
    line = layout.status_base + 1;
    for (const ColouredLine& status : STATUS_AND_FORCEFIELD) {
        setcolor(on_cga() ? status.cga_colour : status.ega_colour);
        draw_line(line++, status.text);
    }
    setcolor(layout.prompt_colour);
    draw_prompt(layout.prompt_line);
    wait_for_key_or_button();

    // cleardevice fills the screen with the current background, so the new one is set first.
    setbkcolor(OBJECT_PAGE_BACKGROUND);
    cleardevice();
    if (on_cga())
        draw_cga_object_page();
    else
        draw_ega_object_page();
    // Serves whichever object page was drawn; only then does the screen go back to text mode.
    wait_for_key_or_button();
    restorecrtmode();
}
