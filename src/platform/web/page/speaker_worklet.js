// Plays the speaker's samples, each at the output sample it was made for; silence elsewhere.
'use strict';

// Two seconds at 48 kHz and more: far beyond the lead the samples come with. A whole number of
// render quanta (Web Audio's 128 samples), so that each quantum is one block of the ring.
const RING_SAMPLES = 1 << 17;
const QUANTUM_SAMPLES = 128;

class KelvoxSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(RING_SAMPLES);
    // The ring's quanta as views made once: the audio thread allocates nothing while it plays.
    this.quanta = [];
    for (let at = 0; at < RING_SAMPLES; at += QUANTUM_SAMPLES) {
      this.quanta.push(this.ring.subarray(at, at + QUANTUM_SAMPLES));
    }
    this.port.onmessage = (event) => this.take(event.data.first, event.data.samples);
  }

  // Samples that come too late are dropped; none may overwrite the ring's other lap. Copied in
  // at most two runs, the ring's end and its start.
  take(first, samples) {
    let from = Math.max(0, currentFrame - first);
    const to = Math.min(samples.length, currentFrame + RING_SAMPLES - first);
    while (from < to) {
      const at = (first + from) % RING_SAMPLES;
      const count = Math.min(to - from, RING_SAMPLES - at);
      this.ring.set(samples.subarray(from, from + count), at);
      from += count;
    }
  }

  // The ring's quantum for this one, copied out and cleared. The context asks for no other render
  // quantum than Web Audio's 128 samples, so currentFrame is a whole number of them.
  process(inputs, outputs) {
    const quantum = this.quanta[(currentFrame % RING_SAMPLES) / QUANTUM_SAMPLES];
    outputs[0][0].set(quantum);
    quantum.fill(0);
    return true;
  }
}

registerProcessor('kelvox-speaker', KelvoxSpeaker);
