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
    return std::uint8_t((a * (WEIGHT_ONE - b_weight) + b * b_weight + WEIGHT_ONE / 2) >> 8);
}

// Mixes two rows of pixels byte by byte, a loop the vectoriser takes whole; the unused top byte
// mixes two zeros. weight(i) gives byte i's weight: one for the whole row, or one for each byte.
template <typename Weight>
void mix_rows(const std::uint32_t* near, const std::uint32_t* far, std::uint32_t* out,
              std::size_t count, Weight weight) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(near);
    const auto* b = reinterpret_cast<const std::uint8_t*>(far);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < count * sizeof(*out); ++i) {
        o[i] = mix_channel(a[i], b[i], weight(i));
    }
}

// The palette entries a frame row uses, one bit each; marks first, so no step waits on the last.
std::uint32_t colours_used(const std::uint8_t* row, int width) {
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

// Whether frame rows a and b hold the same indices: coloured and enlarged alike, and a mix of the
// two is either of them.
bool same_rows(const pc::IndexedFrame& frame, int a, int b) {
    const auto width = std::size_t(frame.width);
    return a == b || std::memcmp(frame.indices.data() + std::size_t(a) * width,
                                 frame.indices.data() + std::size_t(b) * width, width) == 0;
}

} // namespace

std::vector<Tap> axis_taps(int picture_size, int frame_size) {
    std::vector<Tap> taps(std::size_t(std::max(0, picture_size)));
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
        tap.far_weight = at < 0 || tap.far == tap.near ? 0 : int(at % WEIGHT_ONE);
        if (tap.far_weight == 0) {
            tap.far = tap.near;
        }
    }
    return taps;
}

std::vector<Tap> nearest_taps(std::vector<Tap> taps) {
    for (Tap& tap : taps) {
        tap.near = tap.far_weight >= WEIGHT_ONE / 2 ? tap.far : tap.near;
        tap.far = tap.near;
        tap.far_weight = 0;
    }
    return taps;
}

void SoftwareScaler::forget() {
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
        const bool inside = placed.x >= 0 && placed.y >= 0 && placed.x + placed.w <= window_w &&
                            placed.y + placed.h <= window_h;
        picture_ = inside ? placed : picture_;
    }
    columns_ = axis_taps(picture_.w, frame.width);
    if (!placement_.blend) {
        columns_ = nearest_taps(std::move(columns_));
    }
    whole_columns_ = picture_.w % frame.width == 0 ? picture_.w / frame.width : 0;
    near_colours_.assign(columns_.size(), BLACK);
    far_colours_.assign(columns_.size(), BLACK);
    column_byte_weights_.clear();
    for (const Tap& tap : columns_) {
        column_byte_weights_.insert(column_byte_weights_.end(), sizeof(std::uint32_t),
                                    std::uint8_t(tap.far_weight));
    }
    rows_ = placement_.blend ? axis_taps(picture_.h, frame.height)
                             : nearest_taps(axis_taps(picture_.h, frame.height));
    coloured_rows_.assign(std::size_t(picture_.w) * std::size_t(frame.height), BLACK);
    row_colours_.assign(std::size_t(frame.height), 0);
}

std::vector<bool> SoftwareScaler::changed_frame_rows(const pc::IndexedFrame& frame) const {
    std::vector<bool> changed(std::size_t(frame.height), true);
    if (drawn_.width != frame.width || drawn_.height != frame.height) {
        return changed;
    }
    std::uint32_t recoloured = 0;
    for (std::size_t i = 0; i < frame.palette.size(); ++i) {
        if (frame.palette[i] != drawn_.palette[i]) {
            recoloured |= 1u << i;
        }
    }
    const auto width = std::size_t(frame.width);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* now = frame.indices.data() + std::size_t(y) * width;
        const std::uint8_t* before = drawn_.indices.data() + std::size_t(y) * width;
        changed[std::size_t(y)] = (row_colours_[std::size_t(y)] & recoloured) != 0 ||
                                  std::memcmp(now, before, width) != 0;
    }
    return changed;
}

void SoftwareScaler::colour_row(const pc::IndexedFrame& frame, int row) {
    const std::uint8_t* in = frame.indices.data() + std::size_t(row) * std::size_t(frame.width);
    std::uint32_t* out = coloured_rows_.data() + std::size_t(row) * std::size_t(picture_.w);
    row_colours_[std::size_t(row)] = colours_used(in, frame.width);
    const int repeat = whole_columns_; // a local: the stores below could alias a member
    if (repeat == 2) {
        for (int x = 0; x < frame.width; ++x) {
            out[2 * x] = out[2 * x + 1] = frame.palette[in[x] & INDEX_MASK];
        }
    } else if (repeat > 0) {
        for (int x = 0; x < frame.width; ++x) {
            std::fill_n(out + std::size_t(x) * std::size_t(repeat), repeat,
                        frame.palette[in[x] & INDEX_MASK]);
        }
    } else {
        for (std::size_t x = 0; x < columns_.size(); ++x) {
            near_colours_[x] = frame.palette[in[columns_[x].near] & INDEX_MASK];
            far_colours_[x] = frame.palette[in[columns_[x].far] & INDEX_MASK];
        }
        const std::uint8_t* weights = column_byte_weights_.data();
        mix_rows(near_colours_.data(), far_colours_.data(), out, columns_.size(),
                 [weights](std::size_t i) { return unsigned(weights[i]); });
    }
}

const std::vector<RowSpan>& SoftwareScaler::draw(const pc::IndexedFrame& frame,
                                                 std::uint32_t* pixels, int pitch_pixels,
                                                 int window_w, int window_h) {
    changed_.clear();
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.indices.size() < std::size_t(frame.width) * std::size_t(frame.height)) {
        return changed_;
    }
    const bool fresh = drawn_.width != frame.width || drawn_.height != frame.height ||
                       window_w != window_w_ || window_h != window_h_;
    if (fresh) {
        lay_out(frame, window_w, window_h);
        drawn_.width = 0;
        const std::uint32_t surround = surround_; // a local: the stores could alias the member
        for (int y = 0; y < window_h; ++y) {
            std::fill_n(pixels + std::size_t(y) * std::size_t(pitch_pixels), window_w, surround);
        }
    }
    const std::vector<bool> changed_rows = changed_frame_rows(frame);
    const auto width = std::size_t(picture_.w);
    for (int row = 0; row < frame.height; ++row) {
        if (!changed_rows[std::size_t(row)]) {
            continue;
        }
        if (row > 0 && changed_rows[std::size_t(row) - 1] && same_rows(frame, row - 1, row)) {
            const std::uint32_t* above = coloured_rows_.data() + std::size_t(row - 1) * width;
            std::copy_n(above, width, coloured_rows_.data() + std::size_t(row) * width);
            row_colours_[std::size_t(row)] = row_colours_[std::size_t(row) - 1];
        } else {
            colour_row(frame, row);
        }
    }
    for (int y = 0; y < picture_.h; ++y) {
        const Tap& tap = rows_[std::size_t(y)];
        if (!changed_rows[std::size_t(tap.near)] && !changed_rows[std::size_t(tap.far)]) {
            continue;
        }
        const std::uint32_t* near = coloured_rows_.data() + std::size_t(tap.near) * width;
        const std::uint32_t* far = coloured_rows_.data() + std::size_t(tap.far) * width;
        std::uint32_t* out = pixels + std::size_t(picture_.y + y) * std::size_t(pitch_pixels) +
                             std::size_t(picture_.x);
        if (tap.far_weight == 0 || same_rows(frame, tap.near, tap.far)) {
            std::memcpy(out, near, width * sizeof(*out));
        } else {
            const auto weight = unsigned(tap.far_weight);
            mix_rows(near, far, out, width, [weight](std::size_t) { return weight; });
        }
        const int window_row = picture_.y + y;
        if (!changed_.empty() && changed_.back().first + changed_.back().count == window_row) {
            ++changed_.back().count;
        } else {
            changed_.push_back({window_row, 1});
        }
    }
    if (fresh) {
        changed_.assign(1, {0, window_h});
    }
    drawn_ = frame;
    return changed_;
}

} // namespace pc
