#!/usr/bin/env node
// The speaker's audio worklet, its processor run in Node on a stand-in for the audio thread's
// globals: each sample is played at the output frame it was sent for, late ones and those a lap
// ahead are dropped, the ring wraps, and a quantum played is silence on the ring's next lap.
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const QUANTUM = 128;
const RING = 1 << 17;

// A fresh processor and the audio thread's clock it reads.
function speaker() {
  const scope = {
    currentFrame: 0,
    AudioWorkletProcessor: class { constructor() { this.port = {}; } },
    registerProcessor: (name, kind) => { scope.kind = kind; },
    Float32Array,
    Math,
  };
  vm.createContext(scope);
  vm.runInContext(fs.readFileSync(path.join(__dirname, '../../src/platform/web/page/speaker_worklet.js'), 'utf8'), scope);
  const processor = new scope.kind();
  return {
    at: (frame) => { scope.currentFrame = frame; },
    send: (first, samples) => processor.port.onmessage({ data: { first, samples: Float32Array.from(samples) } }),
    // The quantum from the current frame, then the clock one quantum on.
    play: () => {
      const out = new Float32Array(QUANTUM);
      if (processor.process([], [[out]]) !== true) {
        throw new Error('the processor asked to end');
      }
      scope.currentFrame += QUANTUM;
      return out;
    },
  };
}

// Each case: the clock at the sending, the samples sent (first frame, values), and the frames
// then played from playFrom with what each must hold (every other frame played must be 0).
const CASES = [
  { name: 'samples play at their frames', now: 0, sent: [[300, [0.1, 0.2, 0.3]]],
    playFrom: 0, expect: { 300: 0.1, 301: 0.2, 302: 0.3 } },
  { name: 'two runs of samples, across a quantum\'s edge', now: 1024,
    sent: [[1024 + 126, [0.5, 0.25, 0.125]], [1024 + 400, [-0.5]]],
    playFrom: 1024, expect: { 1150: 0.5, 1151: 0.25, 1152: 0.125, 1424: -0.5 } },
  { name: 'samples already past are dropped, the rest kept', now: 640, sent: [[638, [0.9, 0.9, 0.4, 0.3]]],
    playFrom: 640, expect: { 640: 0.4, 641: 0.3 } },
  { name: 'samples across the ring\'s end wrap to its start', now: RING - QUANTUM,
    sent: [[RING - 2, [0.1, 0.2, 0.3, 0.4]]], playFrom: RING - QUANTUM,
    expect: { [RING - 2]: 0.1, [RING - 1]: 0.2, [RING]: 0.3, [RING + 1]: 0.4 } },
  { name: 'samples a lap ahead or more are dropped, not laid over the coming ones', now: 0,
    sent: [[RING - 1, [0.7, 0.6, 0.5]]], playFrom: 0, expect: { [RING - 1]: 0.7 } },
];

let failed = 0;
for (const c of CASES) {
  const s = speaker();
  s.at(c.now);
  for (const [first, samples] of c.sent) {
    s.send(first, samples);
  }
  s.at(c.playFrom);
  const wanted = Object.fromEntries(Object.entries(c.expect).map(([frame, value]) => [Number(frame), Math.fround(value)]));
  const last = Math.max(...Object.keys(wanted).map(Number));
  const wrong = [];
  // Two laps: each sample once, and silence where it was on the ring's next lap.
  for (let frame = c.playFrom; frame <= last + RING; frame += QUANTUM) {
    const out = s.play();
    out.forEach((value, i) => {
      const expected = frame + i <= last ? wanted[frame + i] || 0 : 0;
      if (value !== expected && wrong.length < 3) {
        wrong.push(`frame ${frame + i}: ${value}, not ${expected}`);
      }
    });
  }
  if (wrong.length > 0) {
    failed++;
    console.error(`- ${c.name}: FAILED: ${wrong.join('; ')}`);
  } else {
    console.log(`- ${c.name}`);
  }
}
if (failed > 0) {
  console.error(`speaker worklet: FAILED: ${failed} of ${CASES.length} cases`);
  process.exit(1);
}
console.log('speaker worklet: passed');
