// The speaker's sound for the page's audio output: the band-limited square wave made here, a
// fixed lead ahead of the output's clock, and handed over in short runs of samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/square_wave.h"

namespace web {

class SpeakerStream {
  public:
    // From the change's stamp to the output playing it: the output's own latency comes on top.
    static constexpr std::int64_t LEAD_NS = 30'000'000;
    // How often samples are made while the speaker sounds: well within the lead.
    static constexpr std::int64_t PUMP_INTERVAL_NS = 8'000'000;

    // The speaker turns on at tone_hz (or changes to it) or off, at page time at_ns; at_ns - now_ns
    // is how far ahead of the page's clock the change lies.
    void change(std::int64_t at_ns, std::int64_t now_ns, bool on, double tone_hz);
    // Makes and hands over the samples up to the lead.
    void pump();
    // The speaker stays as it is for still_ns from now: the samples that time decides are handed
    // over at once, up to a pumping interval short of where a change after it can land. Returns
    // how long from now the samples handed over keep their margin (the lead less a pumping
    // interval): no pump is due before.
    std::int64_t hand_over_still(std::int64_t still_ns);
    // True while samples must still be made: the speaker sounds or a step is dying away.
    bool sounding() const;

  private:
    bool open();
    void catch_up(double frame_now);
    double lead_frame(double frame_now) const;
    void hand_over(double end_frame);

    int rate_hz_ = 0;
    std::unique_ptr<pc::SquareWave> wave_;
    double base_frame_ = 0.0; // the output's sample that the wave's sample 0 is played as
    bool on_ = false;
    double quiet_from_ = 0.0; // the wave's sample from which it is silent again
    std::vector<float> samples_;
};

} // namespace web
