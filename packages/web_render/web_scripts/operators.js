// The operator table R$op: the script twins of the markup's binary operators. Every member answers
// for any operands and never throws; arithmetic gives 0 where the markup's would not be finite.
const R$op = {
  // Number coercion that never fails.
  n: function (v) {
    if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
    if (v === true) return 1;
    if (v === false) return 0;
    if (typeof v !== 'string') return 0;
    var t = v.trim();
    if (!/^[+-]?(0[xX][0-9a-fA-F]+|\d+\.?\d*([eE][+-]?\d+)?|\.\d+([eE][+-]?\d+)?)$/.test(t)) return 0;
    var n;
    if (/[xX]/.test(t.slice(1))) {
      n = parseInt(t.replace(/^[+-]/, '').slice(2), 16);
      if (t[0] === '-') n = -n;
    } else {
      n = Number(t);
    }
    return Number.isFinite(n) ? n : 0;
  },
  // Truthiness: true, a number other than 0, a non-empty text.
  t: function (v) {
    return v === true || (typeof v === 'number' && v !== 0) || (typeof v === 'string' && v.length > 0);
  },
  _fin: function (x) { return Number.isFinite(x) ? x : 0; },
  // Size units of a value, or room + 1 as soon as it cannot fit in room.
  _units: function (v, room, depth) {
    if (typeof v === 'string') return v.length > room ? room + 1 : v.length;
    if (v === null || typeof v !== 'object') return 1;
    if (depth >= 64) return room + 1;
    var n = 2;
    var items = Array.isArray(v) ? v : v instanceof Map ? Array.from(v).flat() : Object.entries(v).flat();
    for (var i = 0; i < items.length; i++) {
      n += 1 + R$op._units(items[i], room - n, depth + 1);
      if (n > room) return room + 1;
    }
    return n;
  },
  add: function (a, b) {
    if (typeof a !== 'string' && typeof b !== 'string') return R$op._fin(R$op.n(a) + R$op.n(b));
    var x = a == null ? '' : a;
    var y = b == null ? '' : b;
    if (R$op._units([x, y], 1000000, 0) > 1000000) return null;
    var show = function (v) {
      if (v === null || typeof v !== 'object') return String(v);
      try { return JSON.stringify(v); } catch (e) { return String(v); }
    };
    var s = show(x) + show(y);
    return s.length > 1000000 ? null : s;
  },
  sub: function (a, b) { return R$op._fin(R$op.n(a) - R$op.n(b)); },
  mul: function (a, b) { return R$op._fin(R$op.n(a) * R$op.n(b)); },
  div: function (a, b) {
    var d = R$op.n(b);
    return d === 0 ? 0 : R$op._fin(R$op.n(a) / d);
  },
  idiv: function (a, b) {
    var d = R$op.n(b);
    return d === 0 ? 0 : R$op._fin(Math.trunc(R$op.n(a) / d));
  },
  mod: function (a, b) {
    var d = R$op.n(b);
    if (d === 0) return 0;
    var r = R$op.n(a) % d;
    if (r < 0) r += Math.abs(d);
    return R$op._fin(r);
  },
  lt: function (a, b) { return R$op.n(a) < R$op.n(b); },
  lte: function (a, b) { return R$op.n(a) <= R$op.n(b); },
  gt: function (a, b) { return R$op.n(a) > R$op.n(b); },
  gte: function (a, b) { return R$op.n(a) >= R$op.n(b); },
  band: function (a, b) { return (R$op.n(a) | 0) & (R$op.n(b) | 0); },
  bor: function (a, b) { return (R$op.n(a) | 0) | (R$op.n(b) | 0); },
};
