// Plays the speaker's samples, each at the output sample it was made for; silence elsewhere.
'use strict';

// Two seconds at 48 kHz and more: far beyond the lead the samples come with.
const RING_SAMPLES = 1 << 17;

class KelvoxSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(RING_SAMPLES);
    this.port.onmessage = (event) => {
      const { first, samples } = event.data;
      for (let i = 0; i < samples.length; i++) {
        const frame = first + i;
        // Samples that come too late are dropped; none may overwrite the ring's other lap.
        if (frame >= currentFrame && frame < currentFrame + RING_SAMPLES) {
          this.ring[frame % RING_SAMPLES] = samples[i];
        }
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; i++) {
      const at = (currentFrame + i) % RING_SAMPLES;
      out[i] = this.ring[at];
      this.ring[at] = 0;
    }
    return true;
  }
}

registerProcessor('kelvox-speaker', KelvoxSpeaker);
