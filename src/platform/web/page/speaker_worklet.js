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

  // The ring's part for this quantum, in at most two runs, copied out and cleared.
  process(inputs, outputs) {
    const out = outputs[0][0];
    const at = currentFrame % RING_SAMPLES;
    const first = Math.min(out.length, RING_SAMPLES - at);
    out.set(this.ring.subarray(at, at + first));
    this.ring.fill(0, at, at + first);
    if (first < out.length) {
      out.set(this.ring.subarray(0, out.length - first), first);
      this.ring.fill(0, 0, out.length - first);
    }
    return true;
  }
}

registerProcessor('kelvox-speaker', KelvoxSpeaker);
