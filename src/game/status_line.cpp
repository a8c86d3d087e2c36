// The status line: each field erased and drawn again from its counter.
#include "game/status_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/board.h"
#include "base/globals.h"
#include "platform/font_data.h"
#include "platform/graphics.h"

namespace {

constexpr char STATUS_LABELS[] =
    "SCORE          LEVEL       FORCEFIELD       WORMS              Ctrl-Alt to Quit";
constexpr int LABELS_X = 2;
constexpr int STATUS_TOP = 1;
constexpr int VALUE_COLOUR = 1;

// A value's place: left edge, the least it erases, and the most it may erase before the next label.
struct StatusField {
    int left;
    int erase_right;
    int widest_right;
};

constexpr StatusField SCORE_FIELD{48, 104, 119};
constexpr StatusField LEVEL_FIELD{168, 192, 217};
constexpr StatusField FORCEFIELD_FIELD{304, 320, 320};
constexpr StatusField WORMS_FIELD{400, 416, 416};

// One buffer for every field's digits, wide enough for any 32-bit value.
char status_text[16];

// status_text as "%ld" gives value, without the formatter's cost (the score is drawn each tick).
void format_number(long value) {
    char digits[sizeof status_text];
    int count = 0;
    unsigned long rest =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    char* out = status_text;
    if (value < 0)
        *out++ = '-';
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
}

void format_score(std::uint32_t score) {
    // Signed, as the original printed it; only a score past 2^31 would show it.
    format_number(long(std::int32_t(score)));
}

// The right edge of what drawing the field's text erases or draws.
int text_right(const StatusField& field) {
    return field.left + int(std::strlen(status_text)) * pc::FONT_WIDTH - 1;
}

void draw_field(const StatusField& field) {
    // Long numbers are erased as far as they reach, so no digit is drawn over a stale one.
    const int right = std::clamp(text_right(field), field.erase_right, field.widest_right);
    setfillstyle(SOLID_FILL, profile.status_bar_colour);
    bar(field.left, STATUS_TOP, right, STATUS_BOTTOM);
    setcolor(VALUE_COLOUR);
    outtextxy(field.left, STATUS_TOP, status_text);
}

// The characters format_score gives, without formatting.
int score_text_length(std::uint32_t score) {
    const long shown = long(std::int32_t(score));
    int length = shown < 0 ? 2 : 1;
    for (unsigned long rest = static_cast<unsigned long>(std::labs(shown)); rest >= 10; rest /= 10)
        ++length;
    return length;
}

// The score's field as drawing that score leaves it: erased to bar_right, drawn to reach.
struct ScoreExtent {
    int bar_right;
    int reach;
};

ScoreExtent score_extent(std::uint32_t score) {
    const int text_end = SCORE_FIELD.left + score_text_length(score) * pc::FONT_WIDTH - 1;
    const int bar_right = std::clamp(text_end, SCORE_FIELD.erase_right, SCORE_FIELD.widest_right);
    return {bar_right, std::max(bar_right, text_end)};
}

void draw_score(std::uint32_t score) {
    format_score(score);
    draw_field(SCORE_FIELD);
}

} // namespace

void show_status_labels() {
    outtextxy(LABELS_X, STATUS_TOP, STATUS_LABELS);
}

void show_score() {
    draw_score(game.score);
}

// Scores below this are short enough for any drawing of the field to erase them.
void ScoreDrawing::changed() {
    if (draw_every_change) {
        show_score();
        return;
    }
    // The drawing left out must lie wholly under the next one's erasing, or be drawn first.
    const ScoreExtent extent = score_extent(game.score);
    if (pending_ && pending_reach_ > extent.bar_right)
        draw_score(pending_score_);
    pending_ = true;
    pending_score_ = game.score;
    pending_reach_ = extent.reach;
}

void ScoreDrawing::finish() {
    if (!pending_)
        return;
    pending_ = false;
    draw_score(pending_score_);
}

void show_level() {
    format_number(game.level);
    draw_field(LEVEL_FIELD);
}

void show_forcefields() {
    format_number(game.forcefields);
    draw_field(FORCEFIELD_FIELD);
}

void show_worms() {
    format_number(game.worms_left);
    draw_field(WORMS_FIELD);
}

void show_counters() {
    show_level();
    show_forcefields();
    show_worms();
}
