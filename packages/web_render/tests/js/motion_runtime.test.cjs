// The motion runtime: its curves agree with the compiler's (tests/data/curve_reference.tsv,
// written by the C++ tests), tweens fly and keep flying toward a target sent again, lists
// interpolate, a hidden page still arrives on a timer, reduced motion jumps, and a loop follows
// its delay.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadScript } = require('./load_script.cjs');

const kReference = path.join(__dirname, '..', 'data', 'curve_reference.tsv');

// A browser with a clock the test moves: frames and timers run when it advances.
function fakeBrowser({ reduced = false } = {}) {
  let now = 0;
  let queue = [];
  const media = { reduce: reduced };
  const globals = {
    performance: { now: () => now },
    document: { hidden: false, getElementById: () => null },
    requestAnimationFrame: (f) => { queue.push({ at: now + 16, f, frame: true }); return queue.length; },
    setTimeout: (f, ms) => { queue.push({ at: now + ms, f }); return queue.length; },
    matchMedia: () => ({ matches: media.reduce }),
  };
  const advance = (ms) => {
    const end = now + ms;
    for (;;) {
      queue.sort((a, b) => a.at - b.at);
      const next = queue[0];
      if (!next || next.at > end) break;
      queue.shift();
      now = next.at;
      next.f(now);
    }
    now = end;
  };
  return { globals, advance, media };
}

function motion(browser) {
  return loadScript('motion_runtime.js', ['_qcurve', '__quorlTween', '__quorlLoop'], browser.globals);
}

test('every named curve agrees with the compiler on 1,001 points', () => {
  const { _qcurve } = motion(fakeBrowser());
  const rows = fs.readFileSync(kReference, 'utf8').split('\n').filter((line) => line && !line.startsWith('#'));
  assert.ok(rows.length >= 43);
  for (const row of rows) {
    const [name, values] = row.split('\t');
    const expected = values.split(' ').map(Number);
    assert.equal(expected.length, 1001, name);
    const curve = _qcurve(name);
    for (let i = 0; i <= 1000; i++) {
      const difference = Math.abs(curve(i / 1000) - expected[i]);
      assert.ok(difference <= 1e-9, `${name} at ${i / 1000}: ${curve(i / 1000)} vs ${expected[i]}`);
    }
  }
});

test('a tween reaches its target and a target sent again does not restart it', () => {
  const browser = fakeBrowser();
  const { __quorlTween } = motion(browser);
  const shown = [];
  const send = (to) => __quorlTween('n', to, { dur: 400, curve: 'linear', onFrame: (v) => shown.push(v) });
  send(0);
  assert.deepEqual(shown, [0]);
  send(100);
  browser.advance(200);
  const middle = shown[shown.length - 1];
  assert.ok(middle > 40 && middle < 60, `half way: ${middle}`);
  for (let i = 0; i < 3; i++) { send(100); browser.advance(50); }
  const later = shown[shown.length - 1];
  assert.ok(later > 80 && later < 100, `kept flying: ${later}`);
  browser.advance(100);
  assert.equal(shown[shown.length - 1], 100);
  // A new target starts from the value shown, with the full duration.
  send(0);
  browser.advance(100);
  const back = shown[shown.length - 1];
  assert.ok(back > 70 && back < 80, `from 100 toward 0: ${back}`);
});

test('a tween on a hidden page reaches its target on a timer clock', () => {
  const browser = fakeBrowser();
  browser.globals.document.hidden = true;
  // A hidden page gets no frames at all.
  browser.globals.requestAnimationFrame = () => 1;
  const { __quorlTween } = motion(browser);
  const shown = [];
  __quorlTween('n', 100, { from: 0, dur: 400, curve: 'linear', onFrame: (v) => shown.push(v) });
  browser.advance(200);
  const middle = shown[shown.length - 1];
  assert.ok(middle > 40 && middle < 60, `half way on the timer: ${middle}`);
  browser.advance(250);
  assert.equal(shown[shown.length - 1], 100);
});

test('lists interpolate from a start resampled to the target, holes taking the other side', () => {
  const browser = fakeBrowser();
  const { __quorlTween } = motion(browser);
  let last = null;
  __quorlTween('s', [0, 10, 20], { onFrame: (v) => { last = v; } });
  __quorlTween('s', [10, 20, 30, 40, null], { dur: 160, curve: 'linear', onFrame: (v) => { last = v; } });
  browser.advance(80);
  assert.equal(JSON.stringify(last), JSON.stringify([5, 12.5, 20, 27.5, 20]));
  browser.advance(100);
  assert.equal(JSON.stringify(last), JSON.stringify([10, 20, 30, 40, null]));
  // Anything else jumps.
  __quorlTween('w', 'a', { onFrame: (v) => { last = v; } });
  __quorlTween('w', 'b', { dur: 100, onFrame: (v) => { last = v; } });
  browser.advance(16);
  assert.equal(last, 'b');
});

test('reduced motion makes tweens jump and loops rest at 0 until it is turned off', () => {
  const browser = fakeBrowser({ reduced: true });
  const { __quorlTween, __quorlLoop } = motion(browser);
  const shown = [];
  __quorlTween('n', 1, { from: 0, dur: 1000, onFrame: (v) => shown.push(v) });
  assert.deepEqual(shown, [1]);
  const frames = [];
  __quorlLoop({ dur: 1000, curve: 'linear', onFrame: (v) => frames.push(v) });
  browser.advance(2000);
  assert.deepEqual(frames, [0]);
  browser.media.reduce = false;
  browser.advance(600);
  assert.ok(frames.length > 5 && frames[frames.length - 1] > 0.2, frames.slice(-3).join());
});

test('a loop shows its start through a positive delay and starts part way with a negative one', () => {
  const browser = fakeBrowser();
  const { __quorlLoop } = motion(browser);
  const late = [];
  __quorlLoop({ dur: 1000, delay: 500, curve: 'linear', onFrame: (v) => late.push(v) });
  browser.advance(480);
  assert.ok(late.every((v) => v === 0));
  browser.advance(300);
  assert.ok(late[late.length - 1] > 0.2);
  const early = [];
  __quorlLoop({ dur: 1000, delay: -250, curve: 'linear', onFrame: (v) => early.push(v) });
  assert.equal(early[0], 0.25);
  let holding = true;
  const held = [];
  __quorlLoop({ dur: 1000, curve: 'linear', paused: () => holding, onFrame: (v) => held.push(v) });
  browser.advance(300);
  assert.ok(held.every((v) => v === 0), 'a paused loop keeps its phase');
  holding = false;
  browser.advance(300);
  assert.ok(held[held.length - 1] > 0.2);
});

test('an unknown curve behaves as easeOut', () => {
  const { _qcurve } = motion(fakeBrowser());
  for (const t of [0.1, 0.5, 0.9]) assert.equal(_qcurve('nope')(t), _qcurve('easeOut')(t));
});
