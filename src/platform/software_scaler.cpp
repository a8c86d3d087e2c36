/*
 * Enlarges an indexed frame into a window's pixels, rewriting only what changed since the last
 * draw. On a new size, lay_out works out which frame pixels feed each picture pixel. Each draw
 * then compares the frame with drawn_, colours and widens the changed frame rows into
 * coloured_rows_, and mixes pairs of those rows down the picture. The cached rows stay valid
 * between draws, so a drawn_ width of 0 is what forces everything to be rebuilt.
 */
#include "platform/software_scaler.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc {
namespace {

constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint8_t INDEX_MASK = 0x0F;

// One channel of a mix: b weighing b_weight of WEIGHT_ONE, rounded.
constexpr std::uint8_t mix_channel(unsigned a, unsigned b, unsigned b_weight) {
    // The weights add up to 256, so the shift divides by their sum and the added 128 rounds.
    // Mixing 0 and 255 at weight 64 gives (16320 + 128) >> 8 = 64. Equal inputs come back exactly,
    // whatever the weight.
    return std::uint8_t((a * (WEIGHT_ONE - b_weight) + b * b_weight + WEIGHT_ONE / 2) >> 8);
}

// Mixes two rows of pixels byte by byte, a loop the vectoriser takes whole; the unused top byte
// mixes two zeros. weight(i) gives byte i's weight.
template <typename Weight>
void mix_rows(const std::uint32_t* near, const std::uint32_t* far, std::uint32_t* out,
              std::size_t count, Weight weight) {
    // Byte pointers may alias the words. Byte order does not matter, since all three rows share
    // it.
    const auto* a = reinterpret_cast<const std::uint8_t*>(near);
    const auto* b = reinterpret_cast<const std::uint8_t*>(far);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < count * sizeof(*out); ++i) {
        o[i] = mix_channel(a[i], b[i], weight(i));
    }
}

// The palette entries a frame row uses, one bit each; marks first, so no step waits on the last.
std::uint32_t colours_used(const std::uint8_t* row, int width) {
    // The mask keeps the index below 16 whatever the high bits hold. A row of entries 1 and 4
    // gives binary 10010.
    std::uint8_t seen[pc::EGA_COLOURS] = {};
    for (int x = 0; x < width; ++x) {
        seen[row[x] & INDEX_MASK] = 1;
    }
    std::uint32_t used = 0;
    for (int i = 0; i < pc::EGA_COLOURS; ++i) {
        used |= std::uint32_t(seen[i]) << i;
    }
    return used;
}

// The columns from the first of a and b to the last: either when the other is empty.
ColumnSpan joined(ColumnSpan a, ColumnSpan b) {
    // An unchanged row's span is {0, 0}; without this test the minimum would pull the result back
    // to column 0.
    if (a.empty() || b.empty()) {
        return a.empty() ? b : a;
    }
    return {std::min(a.begin, b.begin), std::max(a.end, b.end)};
}

// Whether frame rows a and b hold the same indices: coloured and enlarged alike, and a mix of the
// two is either of them.
bool same_rows(const pc::IndexedFrame& frame, int a, int b) {
    const auto width = std::size_t(frame.width);
    return a == b || std::memcmp(frame.indices.data() + std::size_t(a) * width,
                                 frame.indices.data() + std::size_t(b) * width, width) == 0;
}

} // namespace

// With picture_size 5, frame_size 2 and a scale of 2, the sharp copy has 4 pixels. Picture pixel 2
// gets at = 512 - 128 = 384, so it lies between sharp pixels 1 and 2 with weight 128: half of
// frame pixel 0 and half of 1. Pixels 0 and 1 take only frame pixel 0, pixels 3 and 4 only frame
// pixel 1.
std::vector<Tap> axis_taps(int picture_size, int frame_size) {
    std::vector<Tap> taps(std::size_t(std::max(0, picture_size)));
    // Without frame pixels there is nothing to sample; every tap stays at its zero defaults.
    if (frame_size <= 0) {
        return taps;
    }
    const int scale = pc::whole_scale(picture_size, frame_size);
    const std::int64_t sharp = std::int64_t(frame_size) * scale;
    for (int i = 0; i < picture_size; ++i) {
        // The centre of picture pixel i in the sharp copy's pixels, less half a pixel, in 1/256.
        const std::int64_t at =
            (2 * i + 1) * sharp * WEIGHT_ONE / (2 * std::int64_t(picture_size)) - WEIGHT_ONE / 2;
        const std::int64_t near = std::max<std::int64_t>(0, at / WEIGHT_ONE);
        const std::int64_t far = std::min(near + 1, sharp - 1);
        Tap& tap = taps[std::size_t(i)];
        tap.near = int(near / scale);
        tap.far = int(far / scale);
        // Before the first centre at is negative, and its remainder would be too. Two sharp pixels
        // of one frame pixel have the same colour, so they need no mixing.
        tap.far_weight = at < 0 || tap.far == tap.near ? 0 : int(at % WEIGHT_ONE);
        // A far pixel of no weight would still count as taken in lay_out and widen the changed
        // spans.
        if (tap.far_weight == 0) {
            tap.far = tap.near;
        }
    }
    return taps;
}

std::vector<Tap> nearest_taps(std::vector<Tap> taps) {
    for (Tap& tap : taps) {
        // An even split goes to far: weight 128 takes far, 127 keeps near.
        tap.near = tap.far_weight >= WEIGHT_ONE / 2 ? tap.far : tap.near;
        tap.far = tap.near;
        tap.far_weight = 0;
    }
    return taps;
}

void SoftwareScaler::forget() {
    // draw refuses frames of width 0, so this width never matches and the next draw starts afresh.
    drawn_.width = 0;
}

void SoftwareScaler::place(Placement placement) {
    placement_ = std::move(placement);
    window_w_ = 0;
    forget();
}

void SoftwareScaler::lay_out(const pc::IndexedFrame& frame, int window_w, int window_h) {
    window_w_ = window_w;
    window_h_ = window_h;
    picture_ = pc::picture_rect(window_w, window_h);
    if (placement_.rect) {
        const pc::Rect placed = placement_.rect(window_w, window_h, frame.width, frame.height);
        // draw writes the picture without clipping, so a rectangle that reaches outside the window
        // is replaced by the usual one.
        const bool inside = placed.x >= 0 && placed.y >= 0 && placed.x + placed.w <= window_w &&
                            placed.y + placed.h <= window_h;
        picture_ = inside ? placed : picture_;
    }
    columns_ = axis_taps(picture_.w, frame.width);
    if (!placement_.blend) {
        columns_ = nearest_taps(std::move(columns_));
    }
    // A 640-pixel picture of a 320-pixel frame gives 2; at 800 pixels it gives 0, and colour_row
    // mixes by taps instead.
    whole_columns_ = picture_.w % frame.width == 0 ? picture_.w / frame.width : 0;
    near_colours_.assign(columns_.size(), BLACK);
    far_colours_.assign(columns_.size(), BLACK);
    column_byte_weights_.clear();
    for (const Tap& tap : columns_) {
        // Each weight is repeated for the four bytes of its pixel, so mix_rows can look it up by
        // byte number.
        column_byte_weights_.insert(column_byte_weights_.end(), sizeof(std::uint32_t),
                                    std::uint8_t(tap.far_weight));
    }
    first_taking_.assign(std::size_t(frame.width), int(columns_.size()));
    end_taking_.assign(std::size_t(frame.width), 0);
    // Going down, the last write to first_taking_ is the smallest x, while end_taking_ needs the
    // maximum. In the 5 from 2 example, frame column 0 gets [0, 3) and column 1 gets [2, 5).
    for (int x = int(columns_.size()) - 1; x >= 0; --x) {
        for (const int taken : {columns_[std::size_t(x)].near, columns_[std::size_t(x)].far}) {
            first_taking_[std::size_t(taken)] = x;
            end_taking_[std::size_t(taken)] = std::max(end_taking_[std::size_t(taken)], x + 1);
        }
    }
    rows_ = placement_.blend ? axis_taps(picture_.h, frame.height)
                             : nearest_taps(axis_taps(picture_.h, frame.height));
    coloured_rows_.assign(std::size_t(picture_.w) * std::size_t(frame.height), BLACK);
    row_colours_.assign(std::size_t(frame.height), 0);
}

// Each frame row's changed columns: all of a row that uses a recoloured entry, else from its
// first to its last pixel unlike the last draw's.
void SoftwareScaler::find_changed_columns(const pc::IndexedFrame& frame) {
    const ColumnSpan whole{0, frame.width};
    changed_columns_.assign(std::size_t(frame.height), whole);
    // Every row stays marked whole here, and drawn_'s indices, which may be of another size, are
    // not read.
    if (drawn_.width != frame.width || drawn_.height != frame.height) {
        return;
    }
    std::uint32_t recoloured = 0;
    for (std::size_t i = 0; i < frame.palette.size(); ++i) {
        if (frame.palette[i] != drawn_.palette[i]) {
            recoloured |= 1u << i;
        }
    }
    const auto width = std::size_t(frame.width);
    for (int y = 0; y < frame.height; ++y) {
        // row_colours_ dates from the row's last colouring. A row that has only now begun to use a
        // recoloured entry differs in its indices, so the comparison below finds it.
        if ((row_colours_[std::size_t(y)] & recoloured) != 0) {
            continue;
        }
        const std::uint8_t* now = frame.indices.data() + std::size_t(y) * width;
        const std::uint8_t* before = drawn_.indices.data() + std::size_t(y) * width;
        ColumnSpan& span = changed_columns_[std::size_t(y)];
        if (std::memcmp(now, before, width) == 0) {
            span = {};
            continue;
        }
        // The rows are known to differ somewhere, so both scans stop without a bounds check. 1 1 2
        // 2 turning into 1 3 2 2 leaves [1, 2).
        while (now[span.begin] == before[span.begin]) {
            ++span.begin;
        }
        while (now[span.end - 1] == before[span.end - 1]) {
            --span.end;
        }
    }
}

// The picture columns that take any of the frame columns.
ColumnSpan SoftwareScaler::picture_columns(ColumnSpan frame_columns) const {
    // For an empty span, end - 1 would index before the array.
    if (frame_columns.empty()) {
        return {};
    }
    return {first_taking_[std::size_t(frame_columns.begin)],
            end_taking_[std::size_t(frame_columns.end - 1)]};
}

// Colours the frame columns of row (the picture columns that take them).
void SoftwareScaler::colour_row(const pc::IndexedFrame& frame, int row, ColumnSpan columns) {
    const std::uint8_t* in = frame.indices.data() + std::size_t(row) * std::size_t(frame.width);
    std::uint32_t* out = coloured_rows_.data() + std::size_t(row) * std::size_t(picture_.w);
    // Taken over the whole row even when few columns are coloured, because a later palette change
    // asks about all of it.
    row_colours_[std::size_t(row)] = colours_used(in, frame.width);
    const int repeat = whole_columns_; // a local: the stores below could alias a member
    if (repeat == 2) {
        for (int x = columns.begin; x < columns.end; ++x) {
            out[2 * x] = out[2 * x + 1] = frame.palette[in[x] & INDEX_MASK];
        }
    } else if (repeat > 0) {
        for (int x = columns.begin; x < columns.end; ++x) {
            std::fill_n(out + std::size_t(x) * std::size_t(repeat), repeat,
                        frame.palette[in[x] & INDEX_MASK]);
        }
    } else {
        // A picture pixel at the edge of the range may also take an unchanged frame column, so
        // both colours are looked up afresh from the frame.
        const ColumnSpan taking = picture_columns(columns);
        const auto begin = std::size_t(taking.begin);
        for (std::size_t x = begin; x < std::size_t(taking.end); ++x) {
            near_colours_[x] = frame.palette[in[columns_[x].near] & INDEX_MASK];
            far_colours_[x] = frame.palette[in[columns_[x].far] & INDEX_MASK];
        }
        // mix_rows counts bytes from the pointers it is given, so the weights must start at the
        // same pixel.
        const std::uint8_t* weights = column_byte_weights_.data() + begin * sizeof(std::uint32_t);
        mix_rows(near_colours_.data() + begin, far_colours_.data() + begin, out + begin,
                 std::size_t(taking.end) - begin,
                 [weights](std::size_t i) { return unsigned(weights[i]); });
    }
}

// Window row row changed in columns: a run of its own, or the one before it grown.
void SoftwareScaler::add_changed(int row, ColumnSpan columns) {
    // Relies on rows arriving from top to bottom. Row 10 with columns [5, 8) and row 11 with [20,
    // 30) become one run of 2 rows, left 5, width 25.
    if (changed_.empty() || changed_.back().first + changed_.back().count != row) {
        changed_.push_back({row, 1, columns.begin, columns.end - columns.begin});
        return;
    }
    RowSpan& run = changed_.back();
    // Worked out before run.left moves, since the old right edge is left plus width.
    const int end = std::max(run.left + run.width, columns.end);
    ++run.count;
    run.left = std::min(run.left, columns.begin);
    run.width = end - run.left;
}

const std::vector<RowSpan>& SoftwareScaler::draw(const pc::IndexedFrame& frame,
                                                 std::uint32_t* pixels, int pitch_pixels,
                                                 int window_w, int window_h) {
    // The returned list is this member, so the next draw overwrites what the caller holds a
    // reference to.
    changed_.clear();
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.indices.size() < std::size_t(frame.width) * std::size_t(frame.height)) {
        return changed_;
    }
    const bool fresh = drawn_.width != frame.width || drawn_.height != frame.height ||
                       window_w != window_w_ || window_h != window_h_;
    if (fresh) {
        lay_out(frame, window_w, window_h);
        // A resized window alone leaves drawn_ equal in size to the frame; clearing the width
        // makes find_changed_columns mark every row whole.
        drawn_.width = 0;
        const std::uint32_t surround = surround_; // a local: the stores could alias the member
        for (int y = 0; y < window_h; ++y) {
            std::fill_n(pixels + std::size_t(y) * std::size_t(pitch_pixels), window_w, surround);
        }
    }
    find_changed_columns(frame);
    const auto changed_in = [this](int row) { return changed_columns_[std::size_t(row)]; };
    const auto width = std::size_t(picture_.w);
    for (int row = 0; row < frame.height; ++row) {
        const ColumnSpan columns = changed_in(row);
        if (columns.empty()) {
            continue;
        }
        // The row above is already up to date across its full width, because rows are handled in
        // order, so its pixels can be copied instead of coloured again.
        if (row > 0 && !changed_in(row - 1).empty() && same_rows(frame, row - 1, row)) {
            const ColumnSpan taking = picture_columns(columns);
            const std::uint32_t* above = coloured_rows_.data() + std::size_t(row - 1) * width;
            std::copy(above + taking.begin, above + taking.end,
                      coloured_rows_.data() + std::size_t(row) * width + taking.begin);
            row_colours_[std::size_t(row)] = row_colours_[std::size_t(row) - 1];
        } else {
            colour_row(frame, row, columns);
        }
    }
    // A separate pass, because a picture row may also take the frame row below, which must be
    // coloured first.
    for (int y = 0; y < picture_.h; ++y) {
        const Tap& tap = rows_[std::size_t(y)];
        // Both rows' changes, and what lies between them: unchanged pixels come out as they were.
        const ColumnSpan both = joined(changed_in(tap.near), changed_in(tap.far));
        if (both.empty()) {
            continue;
        }
        const ColumnSpan taking = picture_columns(both);
        const auto begin = std::size_t(taking.begin);
        const auto count = std::size_t(taking.end - taking.begin);
        const std::uint32_t* near = coloured_rows_.data() + std::size_t(tap.near) * width + begin;
        const std::uint32_t* far = coloured_rows_.data() + std::size_t(tap.far) * width + begin;
        std::uint32_t* out = pixels + std::size_t(picture_.y + y) * std::size_t(pitch_pixels) +
                             std::size_t(picture_.x) + begin;
        if (tap.far_weight == 0 || same_rows(frame, tap.near, tap.far)) {
            std::memcpy(out, near, count * sizeof(*out));
        } else {
            const auto weight = unsigned(tap.far_weight);
            mix_rows(near, far, out, count, [weight](std::size_t) { return weight; });
        }
        add_changed(picture_.y + y, {picture_.x + taking.begin, picture_.x + taking.end});
    }
    // The surround was written as well, so the runs collected for the picture give way to one
    // covering the window.
    if (fresh) {
        changed_.assign(1, {0, window_h, 0, window_w});
    }
    // Kept until last: the comparisons above need the previous frame.
    drawn_ = frame;
    return changed_;
}

} // namespace pc
