// Writes numeric_formats.tsv: the expected texts of toFixed, separators, compact and rand, computed
// by Node's own Number.prototype.toFixed and Math.imul. Run once with `node numeric_formats.mjs`
// and check the output in; the tests compare the functions against it.
import { writeFileSync } from 'node:fs';

function separators(x, digits) {
  const sign = x < 0 ? '-' : '';
  const fixed = Math.abs(x).toFixed(digits);
  const point = fixed.indexOf('.');
  const integer = point < 0 ? fixed : fixed.slice(0, point);
  const rest = point < 0 ? '' : fixed.slice(point);
  let grouped = '';
  for (let i = 0; i < integer.length; i++) {
    if (i > 0 && (integer.length - i) % 3 === 0) grouped += ',';
    grouped += integer[i];
  }
  return sign + grouped + rest;
}

function compact(x, digits) {
  const a = Math.abs(x);
  let body;
  let suffix = '';
  if (a >= 1000) {
    for (const [unit, s] of [[1e9, 'B'], [1e6, 'M'], [1e3, 'k']]) {
      if (a >= unit) { body = (a / unit).toFixed(digits); suffix = s; break; }
    }
  } else {
    body = Number.isInteger(a) ? a.toFixed(0) : a.toFixed(digits);
  }
  if (body.includes('.')) body = body.replace(/\.?0+$/, '');
  return (x < 0 ? '-' : '') + body + suffix;
}

function rand(seed) {
  let h = Math.floor(seed) | 0;
  h = (Math.imul(h, 374761393) + 668265263) >>> 0;
  h = Math.imul(h ^ (h >>> 13), 1274126177) >>> 0;
  h = (h ^ (h >>> 16)) >>> 0;
  return h / 4294967296;
}

const fixedCases = [
  [3.14159, 2], [2, 1], [3.7, 0], [1.005, 2], [2.5, 0], [-2.5, 0], [0.5, 0], [-0.4, 0],
  [1.45, 1], [8.345, 2], [123.456, 20], [1e20, 2], [1e21, 2], [-1.5e-7, 10], [0.1, 20],
  [999.995, 2], [-0, 1], [4294967296.5, 0],
];
const separatorCases = [
  [1284, 0], [4820.5, 2], [-1234567.891, 1], [999, 0], [1234567, 0], [100, 0], [1000.5, 0],
  [-0.4, 0], [-0, 0], [12345678901234.5, 1], [0.123, 3], [-999999.999, 2],
];
const compactCases = [
  [12400, 1], [143000, 1], [1250000, 2], [3200000000, 1], [999, 1], [12.345, 1], [-1500, 1],
  [0, 1], [1000, 1], [1500, 0], [-0, 1], [999.95, 1], [999950, 1], [0.05, 1], [2.5e12, 1],
  [1049, 0], [-12.04, 1],
];
const randSeeds = [0, 0.7, 1, 2, 2.9, -0.5, -1, 991, 123456789, -2147483649, 4294967296,
  9007199254740993, 1e20, -1e300];

const lines = [];
for (const [x, d] of fixedCases) lines.push(['toFixed', x, d, x.toFixed(d)].join('\t'));
for (const [x, d] of separatorCases) lines.push(['separators', x, d, separators(x, d)].join('\t'));
for (const [x, d] of compactCases) lines.push(['compact', x, d, compact(x, d)].join('\t'));
for (const seed of randSeeds) lines.push(['rand', seed, '', String(rand(seed))].join('\t'));
writeFileSync(new URL('./numeric_formats.tsv', import.meta.url), lines.join('\n') + '\n');
