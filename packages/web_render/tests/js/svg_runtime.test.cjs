// The paint surfaces' script twin R$svg: its arcs, point series and area paths agree with the
// texts the compiler writes (tests/data/svg_reference.tsv, written by the C++ tests), and a
// stroke drawn in part sets and removes its dash.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadScript } = require('./load_script.cjs');

const kReference = path.join(__dirname, '..', 'data', 'svg_reference.tsv');

function svgRuntime(globals = {}) {
  return loadScript('svg_runtime.js', ['R$svg'], globals).R$svg;
}

// "-0" and "0" name the same coordinate: the compiler keeps the sign, the browser's String drops it.
const sameZero = (text) => text.replace(/(^|[ ,])-0(?=$|[ ,])/g, '$10');

test('arcs, series and areas agree with the compiler', () => {
  const svg = svgRuntime();
  const rows = fs.readFileSync(kReference, 'utf8').split('\n').filter((line) => line && !line.startsWith('#'));
  assert.ok(rows.length > 100, 'the reference table is there');
  for (const row of rows) {
    const [kind, inputs, expected = ''] = row.split('\t');
    const numbers = inputs.split(' ').map(Number);
    let actual;
    if (kind === 'arc') {
      const [sweep, start, filled, useCenter] = numbers;
      actual = svg.arc(null, sweep, start, 30, 20, 12.5, filled === 1, useCenter === 1);
    } else if (kind === 'poly') {
      actual = svg.poly(numbers, 200, 100);
    } else {
      actual = svg.area(numbers, 200, 100);
    }
    assert.equal(sameZero(actual), sameZero(expected), `${kind} ${inputs}`);
  }
});

test('arc takes its sweep from the value, and draws nothing without a radius or sweep', () => {
  const svg = svgRuntime();
  assert.equal(svg.arc(0.25, null, -90, 0.5, 0.5, 0.5, true, false), 'M 0.5 0 A 0.5 0.5 0 0 1 1 0.5 Z');
  assert.equal(svg.arc(0.25, 999, -90, 0.5, 0.5, 0.5, false, false), 'M 0.5 0 A 0.5 0.5 0 0 1 1 0.5');
  assert.equal(svg.arc(0, null, -90, 0.5, 0.5, 0.5, true, false), '');
  assert.equal(svg.arc(null, null, -90, 0.5, 0.5, 0.5, true, false), '');
  assert.equal(svg.arc(0.5, null, -90, 0.5, 0.5, 0, true, false), '');
  assert.equal(svg.arc('x', null, -90, 0.5, 0.5, 0.5, true, false), '');
  assert.equal(svg.poly([1], 1, 1), '');
  assert.equal(svg.poly(null, 1, 1), '');
  assert.equal(svg.area([2], 1, 1), '');
  assert.equal(svg.poly([1, 'x', 3], 1, 1), '0,0.6667 0.5,1 1,0', 'a text counts as 0');
});

function dashedPath(length) {
  const attributes = {};
  return {
    attributes,
    getTotalLength: () => length,
    getScreenCTM: () => ({ a: 2, b: 0, c: 0, d: 1, e: 5, f: 5 }),
    getPointAtLength: (at) => ({ x: at / 2, y: 0 }),
    setAttribute: (name, value) => { attributes[name] = value; },
    removeAttribute: (name) => { delete attributes[name]; },
    ownerSVGElement: null,
  };
}

test('dash draws the first fraction of the screen length and removes itself at 1', () => {
  const svg = svgRuntime();
  // 200 units long in its own space; the surface stretches x by 2: 200 screen pixels.
  const el = dashedPath(200);
  svg.dash(el, 0.5);
  assert.equal(el.attributes['stroke-dasharray'], '200');
  assert.equal(el.attributes['stroke-dashoffset'], '100');
  svg.dash(el, 1.7);
  assert.deepEqual(el.attributes, {});
  svg.dash(el, -3);
  assert.equal(el.attributes['stroke-dashoffset'], '200');
  svg.dash(el, 'x');
  assert.equal(el.attributes['stroke-dashoffset'], '200');
  svg.dash(null, 0.5);
  svg.dash({}, 0.5);
});

test('a surface that changes size measures its dashes again', () => {
  let report = null;
  class FakeResizeObserver {
    constructor(fn) { report = fn; }
    observe(target) { this.target = target; }
  }
  const svg = svgRuntime({ ResizeObserver: FakeResizeObserver });
  const surface = {};
  const el = dashedPath(100);
  el.ownerSVGElement = surface;
  svg.dash(el, 0.25);
  assert.equal(el.attributes['stroke-dasharray'], '100');
  el.getScreenCTM = () => ({ a: 4, b: 0, c: 0, d: 1, e: 0, f: 0 });
  report([{ target: surface }]);
  assert.equal(el.attributes['stroke-dasharray'], '200');
  assert.equal(el.attributes['stroke-dashoffset'], '150');
  assert.equal(surface.__rdashed.length, 1);
  assert.equal(surface.__rdashed[0], el);
});
