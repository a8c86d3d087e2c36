/*
 * Steers the worm one tick at a time and keeps the keys that did it. after_tick searches the
 * current board afresh, presses a digit only if the chosen first step differs from the worm's
 * direction, and stores each accepted key with its tick, besides the ticks at which the level
 * rose. script later turns these two lists into text without touching the game. Ticks must come in
 * ascending order from 1, since script walks the keys once and finds descents by binary search.
 */
#include "deep_diver.h"

#include <algorithm>
#include <array>
#include <optional>
#include <queue>

#include "base/board.h"
#include "base/globals.h"
#include "platform/keyboard.h"
#include "platform/script_keys.h"

namespace bench {
namespace {

struct Step {
    int dx;
    int dy;
    char digit;
};

// The keypad around 5, as the game steers by it.
constexpr std::array<Step, 8> STEPS{{
    {-1, +1, '1'},
    {0, +1, '2'},
    {+1, +1, '3'},
    {-1, 0, '4'},
    {+1, 0, '6'},
    {-1, -1, '7'},
    {0, -1, '8'},
    {+1, -1, '9'},
}};

// Stands both for a cell not yet reached and for no step chosen; real steps are indices from 0.
constexpr int NONE = -1;

// Levels a cell takes the worm down; 0 for the rest.
int levels_down(int kind) {
    if (kind == SUPER_TRANSPORT)
        return 6;
    return kind == TRANSPORT ? 1 : 0;
}

// Cells the worm may cross without harm or detour: no death, demon, hunger mode or barren trail.
bool harmless(int kind) {
    switch (kind) {
    case CLEAR_TRAIL:
    case EMPTY_SPACE:
    case PALMTREE:
    case DOWN_ARROW:
    case EXTRAMAN:
    case CROSS:
    case PRE_BARREN_AREA:
        return true;
    default:
        return false;
    }
}

// The remainder of a negative value is negative in C++, hence the added size: with size 20, -1
// gives 19 and 20 gives 0.
int wrap(int value, int size) {
    return (value % size + size) % size;
}

struct Cell {
    int col;
    int row;
};

Cell neighbour(Cell cell, const Step& step) {
    return {wrap(cell.col + step.dx, BOARD_COLS), wrap(cell.row + step.dy, profile.board_rows)};
}

// Breadth-first from the head: the first step of the way with the most levels per move, or,
// with no way down in sight, the first step toward the largest harmless area.
int best_first_step() {
    const int rows = profile.board_rows;
    std::array<int, BOARD_COLS * MAX_BOARD_ROWS> first{};
    std::array<int, BOARD_COLS * MAX_BOARD_ROWS> distance{};
    first.fill(NONE);
    std::array<int, STEPS.size()> area{};
    std::queue<Cell> frontier;
    const Cell head{game.worm_col, game.worm_row};
    // One past the last step index: the head counts as visited, so no way leads back through it.
    // It is never queued, so this value never indexes area.
    first[std::size_t(head.col * rows + head.row)] = int(STEPS.size());
    double best_rate = 0.0;
    int best = NONE;
    for (std::size_t s = 0; s < STEPS.size(); ++s) {
        const Cell next = neighbour(head, STEPS[s]);
        const std::size_t at = std::size_t(next.col * rows + next.row);
        if (first[at] != NONE)
            continue;
        const int kind = board.at(next.col, next.row);
        first[at] = int(s);
        distance[at] = 1;
        if (levels_down(kind) > 0 && double(levels_down(kind)) > best_rate) {
            best_rate = double(levels_down(kind));
            best = int(s);
        }
        if (harmless(kind))
            frontier.push(next);
    }
    while (!frontier.empty()) {
        const Cell cell = frontier.front();
        frontier.pop();
        const std::size_t from = std::size_t(cell.col * rows + cell.row);
        // Each harmless cell counts once, for the step whose way reached it first, so the areas
        // share out the cells and don't overlap.
        ++area[std::size_t(first[from])];
        for (const Step& step : STEPS) {
            const Cell next = neighbour(cell, step);
            const std::size_t at = std::size_t(next.col * rows + next.row);
            if (first[at] != NONE)
                continue;
            const int kind = board.at(next.col, next.row);
            first[at] = first[from];
            distance[at] = distance[from] + 1;
            // A super transport 4 moves away rates 6 / 4 = 1.5 and beats a transport beside the
            // head at 1.0. At 6 moves it only ties, and the strict comparison keeps the one found
            // first.
            const double rate = double(levels_down(kind)) / double(distance[at]);
            if (rate > best_rate) {
                best_rate = rate;
                best = first[at];
            }
            // Ways down are not harmless cells, so they are rated but the search doesn't go on
            // beyond them.
            if (harmless(kind))
                frontier.push(next);
        }
    }
    if (best != NONE)
        return best;
    for (std::size_t s = 0; s < STEPS.size(); ++s) {
        // A step into a harmful cell has area 0 and is never taken here. On equal areas the
        // earlier step stays, and NONE is left when no neighbour is harmless.
        if (area[s] > 0 && (best == NONE || area[s] > area[std::size_t(best)]))
            best = int(s);
    }
    return best;
}

} // namespace

void DeepDiver::after_tick(long tick) {
    ticks_ = tick;
    if (game.level > level_)
        descents_.push_back(tick);
    level_ = game.level;
    // The level is compared before this return, so a descent on the game's last tick is still
    // stored.
    if (game.game_over != 0)
        return;
    const int step = best_first_step();
    if (step == NONE)
        return;
    const Step& chosen = STEPS[std::size_t(step)];
    if (chosen.dx == game.dir_x && chosen.dy == game.dir_y)
        return;
    const std::optional<pc::Keystroke> key = pc::keystroke_for_char(chosen.digit);
    // Only a key the keyboard took is stored; otherwise the script would press one that this game
    // never got.
    if (key && pc::keyboard_push(*key))
        keys_.emplace_back(tick, chosen.digit);
}

std::string DeepDiver::script(long last, bool pauses) const {
    // With a descent at tick 10, held(11) is true: Shift goes down after tick 10 and up after tick
    // 11, unless 11 is a descent too.
    const auto held = [&](long tick) {
        return pauses && std::binary_search(descents_.begin(), descents_.end(), tick - 1);
    };
    std::string text;
    const auto at_tick = [&](long tick) { text += "until-tick " + std::to_string(tick) + "\n"; };
    auto key = keys_.begin();
    for (long tick = 1; tick < last; ++tick) {
        const bool was_held = held(tick);
        const bool hold = held(tick + 1);
        const bool has_key = key != keys_.end() && key->first == tick;
        if (!has_key && was_held == hold)
            continue;
        at_tick(tick);
        // The keypad's digits steer the same with Shift held.
        if (was_held && !hold)
            text += "up LShift\n";
        for (; key != keys_.end() && key->first == tick; ++key)
            text += std::string("key KP") + key->second + "\n";
        if (hold && !was_held)
            text += "down LShift\n";
    }
    at_tick(last);
    return text;
}

} // namespace bench
