// The runtime table R$ and the operator table R$op: the cases the markup's own functions answer.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript } = require('./load_script.cjs');

const { R$ } = loadScript('runtime_table.js', ['R$']);
const { R$op } = loadScript('operators.js', ['R$op']);

// Lists and maps made in the script's own context compared by value.
const same = (actual, expected) => assert.deepEqual(JSON.parse(JSON.stringify(actual)), expected);

test('pick, range, compact, separators and plural', () => {
  assert.equal(R$.pick(' 2 ', 'a', 'b', 'c'), 'c');
  assert.equal(R$.pick(-1, 'a'), null);
  assert.equal(R$.pick(5, 'a'), null);
  same(R$.range(3), [0, 1, 2]);
  same(R$.range(5, 1, -2), [5, 3]);
  assert.equal(R$.range(0, 200001), null);
  same(R$.range(2, 2), []);
  assert.equal(R$.compact(1500), '1.5k');
  assert.equal(R$.compact(999.5, 1), '999.5');
  assert.equal(R$.compact(2000000), '2M');
  assert.equal(R$.compact(-2500000000), '-2.5B');
  assert.equal(R$.separators(-1234567.891, 2), '-1,234,567.89');
  const forms = { one: 'a', few: 'b', many: 'c', other: 'd' };
  assert.equal(R$.plural(21, forms), 'a');
  assert.equal(R$.plural(12, forms), 'c');
  assert.equal(R$.plural(23, forms), 'b');
  assert.equal(R$.plural('0', { zero: 'z', other: 'o' }), 'z');
  assert.equal(R$.plural(null, forms), null);
});

test('texts, with the ceilings answered by null', () => {
  assert.equal(R$.replace('ab', '', '-'), '-a-b-');
  assert.equal(R$.replace('x'.repeat(600000), 'x', 'yy'), null);
  assert.equal(R$.padLeft('4', 3, 'ab'), 'abab4');
  assert.equal(R$.slugify('Привет, мир!'), 'privet-mir');
  assert.equal(R$.slugify('Hello World', 7), 'hello-w');
  assert.equal(R$.slugify('Hello World', 6), 'hello');
  same(R$.chars('a😀b'), ['a', '😀', 'b']);
  assert.equal(R$.substring('hello', 1, 3), 'el');
  assert.equal(R$.substring('hello', 1, 'x'), null);
  assert.equal(R$.join(['a', 1, true], ', '), 'a, 1, true');
  assert.equal(R$.join(['x'.repeat(600000), 'y'.repeat(600000)]), null);
  assert.equal(R$.jsonEncode({ a: [1, 'b'] }), '{"a":[1,"b"]}');
  assert.equal(R$.jsonDecode('{'), null);
});

test('numbers and conversions', () => {
  assert.equal(R$.num(' 0x1F '), 31);
  assert.equal(R$.num('-0x10'), -16);
  assert.equal(R$.num('1e400'), null);
  assert.equal(R$.int('-2.7'), -2);
  assert.equal(R$.bool(' TRUE '), true);
  assert.equal(R$.bool(2), null);
  assert.equal(R$.string(2.5), '2.5');
  assert.equal(R$.sqrt(-1), null);
  assert.equal(R$.max(1, [5, [7]], 'x'), 7);
  assert.equal(R$.min(), null);
  // Bit for bit the markup's generator (values of its 32-bit hash for whole seeds).
  assert.equal(R$.rand(0), 0.7682745542842895);
  assert.equal(R$.rand(12345), 0.04061594698578119);
  assert.equal(R$.rand(-7), 0.5781666995026171);
  assert.equal(R$.rand(Infinity), null);
});

test('fade mixes CSS variables and puts alpha into colour numbers', () => {
  assert.equal(R$.fade('var(--primary)', 0.25), 'color-mix(in srgb, var(--primary) 25%, transparent)');
  assert.equal(R$.fade('var(--accent)', 0.125), 'color-mix(in srgb, var(--accent) 13%, transparent)');
  const faded = R$.fade('#3a6b9c', 0.5);
  assert.equal(faded >>> 24, 128);
  assert.equal(faded & 0xffffff, 0x3a6b9c);
  assert.equal(R$.fade('blue', 0.5), null);
});

test('collections leave their arguments as they were', () => {
  const list = [1, 2];
  same(R$.add(list, 3), [1, 2, 3]);
  same(R$.toggle(list, 2), [1]);
  assert.deepEqual(list, [1, 2]);
  const rows = [{ id: 1 }, { id: 2 }];
  same(R$.toggleWhere(rows, { id: 1 }, 'id'), [{ id: 2 }]);
  same(R$.setIn({ a: [0, { b: 1 }] }, 'a.1.b', 5), { a: [0, { b: 5 }] });
  const polluted = R$.setIn({}, '__proto__.x', 1);
  assert.equal(({}).x, undefined);
  assert.equal(Object.prototype.hasOwnProperty.call(polluted, '__proto__'), true);
  same(R$.sortBy(['b', 'B', 'a', 10, 9], (v) => v), [9, 10, 'a', 'B', 'b']);
  same(R$.take([1, 2, 3], -2), [2, 3]);
  same(R$.take([1, 2, 3], -0.5), []);
  same(R$.unique([1, 1, '1', 2]), [1, '1', 2]);
  same(R$.resample([0, 10], 3), [0, 5, 10]);
});

test('dates follow the local day', () => {
  assert.equal(R$.formatDate('2024-03-05', 'dd.MM.yyyy'), '05.03.2024');
  assert.equal(R$.dateKey('2024-03-05'), '2024-03-05');
  assert.equal(R$.weekday('2024-03-04'), 1);
  assert.equal(R$.dateKey(R$.startOfWeek('2024-03-07')), '2024-03-04');
  assert.equal(R$.daysBetween('2024-03-01', '2024-04-01'), 31);
  assert.equal(R$.dateKey(R$.addDays('2024-02-28', 2)), '2024-03-01');
  assert.equal(R$.dateKey('not a date'), '');
});

test('operators never throw and give 0 where the result is not finite', () => {
  assert.equal(R$op.idiv(7, 0), 0);
  assert.equal(R$op.mod(-7, 3), 2);
  assert.equal(R$op.add(null, 'a'), 'a');
  assert.equal(R$op.add(1, '2'), '12');
  assert.equal(R$op.add(1, true), 2);
  assert.equal(R$op.mul(1e308, 10), 0);
  assert.equal(R$op.lt('2', 10), true);
  assert.equal(R$op.band(6, 3), 2);
  assert.equal(R$op.t(''), false);
  assert.equal(R$op.t('0'), true);
  assert.equal(R$op.t(0), false);
  assert.equal(R$op.add('x'.repeat(600000), 'y'.repeat(600000)), null);
});
