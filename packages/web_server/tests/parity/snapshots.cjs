// What a snapshot of shown texts is and how two are compared: each side gives the lines its shown
// texts hold (whitespace runs as one space, empty lines left out); the two must hold the same
// lines as often, in any order (the two sides may place a dialog or an overlay apart in their
// trees).
'use strict';

function normalizedLines(texts) {
  return texts.flatMap((text) => String(text).split('\n'))
    .map((line) => line.replace(/\s+/g, ' ').trim())
    .filter((line) => line.length > 0);
}

function counted(lines) {
  const counts = new Map();
  for (const line of lines) counts.set(line, (counts.get(line) || 0) + 1);
  return counts;
}

// The lines one side shows more often than the other, each as often as it is over.
function compareTexts(nativeTexts, webTexts) {
  const native = counted(normalizedLines(nativeTexts));
  const web = counted(normalizedLines(webTexts));
  const over = (a, b) => [...a.entries()].flatMap(([line, n]) => Array(Math.max(0, n - (b.get(line) || 0))).fill(line));
  return { nativeOnly: over(native, web), webOnly: over(web, native) };
}

// Whether a "#rrggbb" colour is a dark scheme's background, a light one's, or one dimmed by a
// modal barrier (by its relative luminance).
function schemeOf(colour) {
  const channel = (at) => {
    const value = parseInt(colour.slice(at, at + 2), 16) / 255;
    return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  const luminance = 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
  if (luminance < 0.05) return 'dark';
  return luminance < 0.5 ? 'dimmed' : 'light';
}

function describeStep(step) {
  if (!step) return '(none)';
  if ('click' in step) return `click "${step.click}"`;
  if ('type' in step) return `type "${step.type}" into "${step.into}"`;
  if ('press' in step) return `press ${step.press}`;
  if ('reload' in step) return 'reload';
  if ('resize' in step) return `resize to ${step.resize}`;
  return JSON.stringify(step);
}

module.exports = { normalizedLines, compareTexts, schemeOf, describeStep };
