// The parity kit's own judgement, on small fixtures: which lines count as different, which
// colours are a light, a dark or a dimmed page, which rows forgive a finding, and that an
// unforgiven finding or a pending row that matches nothing fails the run (a kit that passed
// regardless would hide every fault).
'use strict';

const assert = require('node:assert/strict');
const { compareTexts, schemeOf } = require('./snapshots.cjs');
const { Findings } = require('./findings.cjs');

function textCases() {
  const cases = [
    { name: 'order and whitespace do not count', native: ['Add', 'Buy  milk'], web: ['Buy milk\n', ' Add'], nativeOnly: [], webOnly: [] },
    { name: 'a line shown once more than on the other side', native: ['Delete', 'Delete'], web: ['Delete'], nativeOnly: ['Delete'], webOnly: [] },
    { name: 'lines of one text split on both sides alike', native: ['Title\nSubtitle'], web: ['Title', 'Subtitle'], nativeOnly: [], webOnly: [] },
    { name: 'empty lines are nothing shown', native: ['', '  '], web: [], nativeOnly: [], webOnly: [] },
    { name: 'a changed text is missing on one side and extra on the other', native: ['2 open'], web: ['1 open'], nativeOnly: ['2 open'], webOnly: ['1 open'] },
  ];
  for (const c of cases) {
    assert.deepEqual(compareTexts(c.native, c.web), { nativeOnly: c.nativeOnly, webOnly: c.webOnly }, c.name);
  }
}

function schemeCases() {
  const cases = [
    ['#ffffff', 'light'], ['#fef7ff', 'light'],
    ['#121212', 'dark'], ['#1d1b20', 'dark'], ['#000000', 'dark'],
    // A light page under a modal barrier, as each side dims it.
    ['#757175', 'dimmed'], ['#8c8c8c', 'dimmed'],
  ];
  for (const [colour, scheme] of cases) assert.equal(schemeOf(colour), scheme, colour);
}

// Runs `add` over fresh findings and answers whether the report fails, its output kept quiet.
function fails(allowed, pending, add, only) {
  const findings = new Findings(allowed, pending);
  add(findings);
  const { log, error } = console;
  console.log = () => {};
  console.error = () => {};
  try {
    return findings.report(only);
  } finally {
    console.log = log;
    console.error = error;
  }
}

function rowCases() {
  const bullet = { project: '*', kind: 'native-only', text: '•', reason: 'markers' };
  const icons = { project: '*', kind: 'request-failed', match: '/icons/', differs: 'x', mend: 'icons' };
  const atStep = { project: 'tasks', step: 4, kind: 'web-only', text: ['Buy milk', 'Call Ann'], differs: 'x', mend: 'chips' };
  const cases = [
    { name: 'a finding no row forgives fails', rows: [[], []], add: (f) => f.add('blog', 0, 'overflow', 'wide'), fails: true },
    { name: 'an allowed row of every project forgives', rows: [[bullet], []], add: (f) => f.add('blog', 2, 'native-only', '•'), fails: false },
    { name: 'a row forgives only its own kind', rows: [[bullet], []], add: (f) => f.add('blog', 2, 'web-only', '•'), fails: true },
    { name: 'a row with a match forgives what holds it', rows: [[], [icons]], add: (f) => f.add('tasks', 0, 'request-failed', '404 for /data/icons/x.otf'), fails: false },
    { name: 'a row of one step forgives any of its texts there', rows: [[], [atStep]], add: (f) => { f.add('tasks', 4, 'web-only', 'Buy milk'); f.add('tasks', 4, 'web-only', 'Call Ann'); }, fails: false },
    { name: 'a row of one step does not forgive another step', rows: [[], [atStep]], add: (f) => f.add('tasks', 5, 'web-only', 'Buy milk'), fails: true },
    { name: 'a row of another project does not forgive', rows: [[], [atStep]], add: (f) => f.add('blog', 4, 'web-only', 'Buy milk'), fails: true },
    { name: 'a pending row that matches nothing fails: its mend landed', rows: [[], [icons]], add: () => {}, fails: true },
    { name: 'an allowed row that matches nothing is only reported', rows: [[bullet], []], add: () => {}, fails: false },
    { name: 'a run of one project expects no row of another', rows: [[], [atStep]], add: () => {}, only: 'blog', fails: false },
  ];
  for (const c of cases) assert.equal(fails(c.rows[0], c.rows[1], c.add, c.only), c.fails, c.name);
}

textCases();
schemeCases();
rowCases();
console.log('parity kit judgement: every case holds');
