const R$ = {
  // Collections and texts.
  contains: function (c, item) {
    if (typeof c === 'string') return item == null ? false : c.indexOf(String(item)) >= 0;
    if (Array.isArray(c)) return c.some(function (e) { return e === item; });
    if (c instanceof Map) return c.has(item);
    if (c !== null && typeof c === 'object') return Object.prototype.hasOwnProperty.call(c, item);
    return false;
  },
  lowerCase: function (a) { return a == null ? '' : String(a).toLowerCase(); },
  upperCase: function (a) { return a == null ? '' : String(a).toUpperCase(); },
  // Cyrillic letters as Latin ones; letters that vanish map to the empty text.
  _slugifyMap: {
    'а': 'a', 'б': 'b', 'в': 'v', 'г': 'g', 'д': 'd', 'е': 'e', 'ё': 'e', 'ж': 'zh', 'з': 'z',
    'и': 'i', 'й': 'y', 'к': 'k', 'л': 'l', 'м': 'm', 'н': 'n', 'о': 'o', 'п': 'p', 'р': 'r',
    'с': 's', 'т': 't', 'у': 'u', 'ф': 'f', 'х': 'h', 'ц': 'ts', 'ч': 'ch', 'ш': 'sh', 'щ': 'sch',
    'ъ': '', 'ы': 'y', 'ь': '', 'э': 'e', 'ю': 'yu', 'я': 'ya', 'і': 'i', 'ї': 'yi', 'є': 'ye',
    'ґ': 'g', 'ў': 'u',
  },
  slugify: function (a, max) {
    if (a == null) return null;
    var s = '';
    for (var ch of String(a).toLowerCase()) {
      var t = Object.prototype.hasOwnProperty.call(R$._slugifyMap, ch) ? R$._slugifyMap[ch] : ch;
      s += t;
    }
    s = s.replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
    if (typeof max === 'number') {
      var n = Math.trunc(max);
      if (n > 0 && s.length > n) s = s.slice(0, n).replace(/-+$/, '');
    }
    return s;
  },
  isEmpty: function (a) {
    if (a == null) return true;
    if (typeof a === 'string' || Array.isArray(a)) return a.length === 0;
    if (a instanceof Map) return a.size === 0;
    if (typeof a === 'object') return Object.keys(a).length === 0;
    return false;
  },
  length: function (a) {
    if (a == null) return 0;
    if (typeof a === 'string' || Array.isArray(a)) return a.length;
    if (a instanceof Map) return a.size;
    if (typeof a === 'object') return Object.keys(a).length;
    return 0;
  },

  // Numbers.
  // As the markup: null for anything but a number; halves round away from zero.
  round: function (a) { return typeof a === 'number' ? Math.sign(a) * Math.round(Math.abs(a)) : null; },
  floor: function (a) { return typeof a === 'number' ? Math.floor(a) : null; },
  ceil: function (a) { return typeof a === 'number' ? Math.ceil(a) : null; },
  abs: function (a) { return typeof a === 'number' ? Math.abs(a) : null; },
  _fin: function (a) { var n = Number(a); return Number.isFinite(n) ? n : null; },
  sin: function (a) { return Number.isFinite(a) ? Math.sin(a) : null; },
  cos: function (a) { return Number.isFinite(a) ? Math.cos(a) : null; },
  sqrt: function (a) { return Number.isFinite(a) && a >= 0 ? Math.sqrt(a) : null; },
  pow: function (a, b) {
    if (!Number.isFinite(a) || !Number.isFinite(b)) return null;
    var r = Math.pow(a, b);
    return Number.isFinite(r) ? r : null;
  },
  atan2: function (a, b) { return Number.isFinite(a) && Number.isFinite(b) ? Math.atan2(a, b) : null; },
  // The markup's seeded generator: the same bits for the same seed on every machine.
  rand: function (seed) {
    if (!Number.isFinite(seed)) return null;
    var x = (Math.imul(Math.floor(seed) | 0, 374761393) + 668265263) >>> 0;
    x = Math.imul(x ^ (x >>> 13), 1274126177) >>> 0;
    return ((x ^ (x >>> 16)) >>> 0) / 4294967296;
  },
  _maxText: 1000000,
  _maxList: 100000,
  // Size units of a value, or room + 1 as soon as it cannot fit in room.
  _units: function (v, room, depth) {
    if (typeof v === 'string') return v.length > room ? room + 1 : v.length;
    if (v === null || typeof v !== 'object') return 1;
    if (depth >= 64) return room + 1;
    var n = 2;
    var add = function (units) { n += units; return n > room; };
    if (Array.isArray(v)) {
      for (var i = 0; i < v.length; i++) {
        if (add(1 + R$._units(v[i], room - n, depth + 1))) return room + 1;
      }
    } else if (v instanceof Map) {
      for (var entry of v) {
        if (add(2 + R$._units(entry[0], room - n, depth + 1))) return room + 1;
        if (add(R$._units(entry[1], room - n, depth + 1))) return room + 1;
      }
    } else {
      for (var key of Object.keys(v)) {
        if (add(2 + R$._units(key, room - n, depth + 1))) return room + 1;
        if (add(R$._units(v[key], room - n, depth + 1))) return room + 1;
      }
    }
    return n > room ? room + 1 : n;
  },
  _fits: function (v) { return R$._units(v, R$._maxText, 0) <= R$._maxText; },
  _text: function (v) {
    if (typeof v === 'string') return v.length <= R$._maxText ? v : null;
    if (!R$._fits(v)) return null;
    var t;
    try { t = v !== null && typeof v === 'object' ? JSON.stringify(v) : String(v); } catch (e) { t = String(v); }
    return t.length <= R$._maxText ? t : null;
  },
  range: function (a, b, c) {
    if (typeof a !== 'number' || R$._fin(a) === null) return null;
    var start = 0;
    var stop = Math.trunc(a);
    if (b != null) {
      if (typeof b !== 'number' || R$._fin(b) === null) return null;
      start = Math.trunc(a);
      stop = Math.trunc(b);
    }
    var step = 1;
    if (c != null) {
      if (typeof c !== 'number' || R$._fin(c) === null) return null;
      step = Math.trunc(c);
    }
    if (step === 0) return [];
    var span = (stop - start) * Math.sign(step);
    if (span <= 0) return [];
    var count = Math.ceil(span / Math.abs(step));
    if (count > R$._maxList) return null;
    var out = new Array(count);
    for (var i = 0; i < count; i++) out[i] = start + i * step;
    return out;
  },
  // The markup's conversion of a value to a number; null where it has none.
  _toNum: function (v) {
    if (typeof v === 'number') return Number.isFinite(v) ? v : null;
    if (v === true) return 1;
    if (v === false) return 0;
    if (typeof v !== 'string') return null;
    var t = v.trim();
    if (!/^[+-]?(0[xX][0-9a-fA-F]+|\d+\.?\d*([eE][+-]?\d+)?|\.\d+([eE][+-]?\d+)?)$/.test(t)) return null;
    var n;
    if (/[xX]/.test(t.slice(1))) {
      n = parseInt(t.replace(/^[+-]/, '').slice(2), 16);
      if (t[0] === '-') n = -n;
    } else {
      n = Number(t);
    }
    return Number.isFinite(n) ? n : null;
  },
  num: function (v) { return R$._toNum(v); },
  double: function (v) { return R$._toNum(v); },
  int: function (v) { var n = R$._toNum(v); return n === null ? null : Math.trunc(n); },
  string: function (v) {
    if (v == null) return null;
    if (typeof v === 'string') return v;
    if (typeof v === 'boolean') return v ? 'true' : 'false';
    if (typeof v === 'number') return String(v);
    if (!R$._fits(v)) return null;
    try {
      var j = JSON.stringify(v);
      return j.length <= R$._maxText ? j : null;
    } catch (e) {
      return String(v);
    }
  },
  bool: function (v) {
    if (typeof v === 'boolean') return v;
    if (typeof v === 'number') return v === 1 ? true : v === 0 ? false : null;
    if (typeof v === 'string') {
      var t = v.trim().toLowerCase();
      return t === 'true' ? true : t === 'false' ? false : null;
    }
    return null;
  },
  clamp: function (x, lo, hi) {
    if (typeof x !== 'number') return null;
    if (typeof lo === 'number' && lo > x) return lo;
    if (typeof hi === 'number' && hi < x) return hi;
    return x;
  },
  // The numbers in v, descending at most 8 levels into nested lists.
  _rnums: function (v, depth, out) {
    depth = depth || 0;
    out = out || [];
    if (typeof v === 'number') out.push(v);
    else if (Array.isArray(v) && depth <= 8) for (var i = 0; i < v.length; i++) R$._rnums(v[i], depth + 1, out);
    return out;
  },
  max: function () {
    var ns = R$._rnums(Array.prototype.slice.call(arguments));
    return ns.length === 0 ? null : ns.reduce(function (a, b) { return b > a ? b : a; });
  },
  min: function () {
    var ns = R$._rnums(Array.prototype.slice.call(arguments));
    return ns.length === 0 ? null : ns.reduce(function (a, b) { return b < a ? b : a; });
  },
  sum: function (a) {
    if (!Array.isArray(a)) return 0;
    var s = 0;
    for (var i = 0; i < a.length; i++) if (typeof a[i] === 'number') s += a[i];
    return s;
  },
  accumulate: function (a) {
    if (!Array.isArray(a)) return [];
    var out = [];
    var s = 0;
    for (var i = 0; i < a.length; i++) {
      out.push(s);
      var n = Number(a[i]);
      s += isNaN(n) ? 0 : n;
    }
    return out;
  },
  first: function (a) { return Array.isArray(a) && a.length > 0 ? a[0] : null; },
  last: function (a) { return Array.isArray(a) && a.length > 0 ? a[a.length - 1] : null; },
  pick: function (index) {
    var i = null;
    if (typeof index === 'number') i = Math.trunc(index);
    else if (typeof index === 'string' && /^[+-]?\d+$/.test(index.trim())) i = parseInt(index.trim(), 10);
    if (i === null || !(i >= 0)) return null;
    return i + 1 < arguments.length ? arguments[i + 1] : null;
  },
  lerp: function (a, b, t) {
    if (typeof t !== 'number') return typeof a === 'number' ? a : typeof b === 'number' ? b : null;
    if (typeof a !== 'number') return b;
    if (typeof b !== 'number') return a;
    return a + (b - a) * t;
  },
  // Runs the page's own action of that name, else tells an embedding host; always null.
  action: function (name) {
    if (typeof name !== 'string' || name === '') return null;
    try {
      var table = window.R$act;
      if (table && Object.prototype.hasOwnProperty.call(table, name) && typeof table[name] === 'function') table[name]();
      else window.dispatchEvent(new CustomEvent('quorl:action', { detail: name }));
    } catch (e) {}
    return null;
  },
  avg: function (a) {
    if (!Array.isArray(a)) return null;
    var s = 0;
    var n = 0;
    for (var i = 0; i < a.length; i++) if (typeof a[i] === 'number') { s += a[i]; n++; }
    return n === 0 ? null : s / n;
  },
  count: function (a) { return Array.isArray(a) ? a.length : 0; },
  toFixed: function (x, d) {
    if (typeof x !== 'number') return null;
    var digits = typeof d === 'number' && d === d ? Math.min(Math.max(Math.trunc(d), 0), 100) : 0;
    return x.toFixed(digits);
  },
  separators: function (x, d) {
    if (typeof x !== 'number') return null;
    var digits = typeof d === 'number' && d === d ? Math.min(Math.max(Math.trunc(d), 0), 100) : 0;
    var parts = Math.abs(x).toFixed(digits).split('.');
    var whole = parts[0].replace(/\B(?=(\d{3})+(?!\d))/g, ',');
    return (x < 0 ? '-' : '') + whole + (parts.length > 1 ? '.' + parts[1] : '');
  },
  compact: function (x, d) {
    if (typeof x !== 'number') return null;
    var digits = typeof d === 'number' && d === d ? Math.min(Math.max(Math.trunc(d), 0), 100) : 1;
    var a = Math.abs(x);
    var t;
    var suffix = '';
    if (a < 1000) {
      t = Number.isInteger(a) ? a.toFixed(0) : a.toFixed(digits);
    } else {
      var div = a >= 1e9 ? 1e9 : a >= 1e6 ? 1e6 : 1e3;
      suffix = a >= 1e9 ? 'B' : a >= 1e6 ? 'M' : 'k';
      t = (a / div).toFixed(digits);
    }
    if (t.indexOf('.') >= 0) t = t.replace(/0+$/, '').replace(/\.$/, '');
    return (x < 0 ? '-' : '') + t + suffix;
  },
  resample: function (a, n) {
    if (!Array.isArray(a) || typeof n !== 'number') return [];
    n = Math.trunc(n);
    if (n > R$._maxList) return null;
    if (!(n > 0) || a.length === 0) return [];
    var v = a.map(function (e) { return typeof e === 'number' ? e : 0; });
    if (v.length === 1 || n === 1) return new Array(n).fill(v[0]);
    var out = [];
    for (var j = 0; j < n; j++) {
      var p = j / (n - 1) * (v.length - 1);
      var i = Math.floor(p);
      out.push(i + 1 < v.length ? v[i] + (v[i + 1] - v[i]) * (p - i) : v[i]);
    }
    return out;
  },

  // Dates: epoch milliseconds, days in the browser's local time zone.
  _d: function (v) {
    var t;
    if (typeof v === 'number') {
      t = v;
    } else if (typeof v === 'string') {
      var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(v.trim());
      if (m) {
        var day = new Date(2000, 0, 1);
        day.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
        day.setHours(0, 0, 0, 0);
        t = day.getTime();
      } else {
        t = Date.parse(v);
      }
    } else {
      return null;
    }
    return Number.isFinite(t) && !isNaN(new Date(t).getTime()) ? t : null;
  },
  _p2: function (n) { return (n < 10 ? '0' : '') + n; },
  _mid: function (t) { var d = new Date(t); d.setHours(0, 0, 0, 0); return d.getTime(); },
  now: function () { return Date.now(); },
  today: function () { return R$._mid(Date.now()); },
  dateKey: function (v) {
    var t = R$._d(v);
    if (t === null) return '';
    var d = new Date(t);
    return String(d.getFullYear()).padStart(4, '0') + '-' + R$._p2(d.getMonth() + 1) + '-' + R$._p2(d.getDate());
  },
  startOfDay: function (v) { var t = R$._d(v); return t === null ? null : R$._mid(t); },
  startOfWeek: function (v) {
    var t = R$._d(v);
    if (t === null) return null;
    var d = new Date(R$._mid(t));
    d.setDate(d.getDate() - (d.getDay() + 6) % 7);
    return d.getTime();
  },
  startOfMonth: function (v) {
    var t = R$._d(v);
    if (t === null) return null;
    var d = new Date(t);
    d.setDate(1);
    d.setHours(0, 0, 0, 0);
    return d.getTime();
  },
  addDays: function (v, n) {
    var t = R$._d(v);
    if (t === null || typeof n !== 'number' || !Number.isFinite(n)) return null;
    var d = new Date(t);
    d.setMilliseconds(0);
    d.setDate(d.getDate() + Math.trunc(n));
    return d.getTime();
  },
  daysBetween: function (a, b) {
    var x = R$._d(a);
    var y = R$._d(b);
    if (x === null || y === null) return 0;
    return Math.round((R$._mid(y) - R$._mid(x)) / 86400000);
  },
  weekday: function (v) {
    var t = R$._d(v);
    return t === null ? 0 : (new Date(t).getDay() + 6) % 7 + 1;
  },
  parseDate: function (v) { return typeof v === 'string' ? R$._d(v) : null; },
  formatDate: function (v, pattern) {
    var t = R$._d(v);
    if (t === null || typeof pattern !== 'string') return '';
    var d = new Date(t);
    var p2 = R$._p2;
    var tokens = [
      ['yyyy', function () { return String(d.getFullYear()).padStart(4, '0'); }],
      ['yy', function () { return p2(((d.getFullYear() % 100) + 100) % 100); }],
      ['MM', function () { return p2(d.getMonth() + 1); }],
      ['M', function () { return String(d.getMonth() + 1); }],
      ['dd', function () { return p2(d.getDate()); }],
      ['d', function () { return String(d.getDate()); }],
      ['HH', function () { return p2(d.getHours()); }],
      ['H', function () { return String(d.getHours()); }],
      ['mm', function () { return p2(d.getMinutes()); }],
      ['ss', function () { return p2(d.getSeconds()); }],
    ];
    var out = '';
    var i = 0;
    while (i < pattern.length) {
      var token = tokens.find(function (entry) { return pattern.startsWith(entry[0], i); });
      if (token) { out += token[1](); i += token[0].length; } else { out += pattern[i]; i++; }
    }
    return out;
  },
  series: function (list, from, to, keyFn, valueFn) {
    var a = R$._d(from);
    var b = R$._d(to);
    if (!Array.isArray(list) || a === null || b === null) return [];
    var groups = new Map();
    for (var i = 0; i < list.length; i++) {
      var k = keyFn(list[i]);
      if (k == null) continue;
      var key = String(k);
      if (!groups.has(key)) groups.set(key, []);
      groups.get(key).push(list[i]);
    }
    var out = [];
    var day = new Date(R$._mid(a));
    var end = R$._mid(b);
    for (var n = 0; n < 1100 && day.getTime() <= end; n++) {
      var v = valueFn(groups.get(R$.dateKey(day.getTime())) || []);
      out.push(typeof v === 'number' ? v : 0);
      day.setDate(day.getDate() + 1);
    }
    return out;
  },

  // Collections.
  groupBy: function (a, f) {
    var m = new Map();
    if (!Array.isArray(a)) return m;
    a.forEach(function (e, i) {
      var k = f(e, i);
      if (!m.has(k)) m.set(k, []);
      m.get(k).push(e);
    });
    return m;
  },
  sumBy: function (a, f) {
    var s = 0;
    if (Array.isArray(a)) a.forEach(function (e, i) { var v = f(e, i); if (typeof v === 'number') s += v; });
    return s;
  },
  updateWhere: function (a, test, f) {
    if (!Array.isArray(a)) return [];
    return a.map(function (e, i) { return test(e, i) === true ? f(e, i) : e; });
  },
  keys: function (m) {
    if (m instanceof Map) return Array.from(m.keys());
    return m !== null && typeof m === 'object' && !Array.isArray(m) ? Object.keys(m) : [];
  },
  values: function (m) {
    if (m instanceof Map) return Array.from(m.values());
    return m !== null && typeof m === 'object' && !Array.isArray(m) ? Object.values(m) : [];
  },
  take: function (a, n) {
    if (!Array.isArray(a) || typeof n !== 'number') return [];
    n = Math.trunc(n);
    if (!(n !== 0)) return [];
    return n > 0 ? a.slice(0, n) : a.slice(n);
  },
  unique: function (a) {
    if (!Array.isArray(a)) return [];
    var seen = new Set();
    var out = [];
    for (var i = 0; i < a.length; i++) {
      var e = a[i];
      if (e !== e) { out.push(e); continue; }
      if (!seen.has(e)) { seen.add(e); out.push(e); }
    }
    return out;
  },
  join: function (a, separator) {
    if (!Array.isArray(a)) return '';
    var s = '';
    if (separator != null) {
      s = R$._text(separator);
      if (s === null) return null;
    }
    var total = a.length > 1 ? s.length * (a.length - 1) : 0;
    if (total > R$._maxText) return null;
    var parts = [];
    for (var i = 0; i < a.length; i++) {
      var t = R$._text(a[i]);
      if (t === null) return null;
      total += t.length;
      if (total > R$._maxText) return null;
      parts.push(t);
    }
    return parts.join(s);
  },
  chars: function (t) { return t == null ? [] : Array.from(String(t)); },
  words: function (t) { return t == null ? [] : String(t).split(/\s+/).filter(function (w) { return w !== ''; }); },
  indexOf: function (c, v) {
    if (Array.isArray(c)) return c.indexOf(v);
    if (typeof c === 'string') return v == null ? -1 : c.indexOf(String(v));
    return -1;
  },
  setIn: function (target, path, value) {
    var segs = Array.isArray(path) ? path.map(String) : typeof path === 'string' && path !== '' ? path.split('.') : [];
    if (segs.length === 0) return target;
    var put = function (node, i) {
      var seg = segs[i];
      var last = i + 1 === segs.length;
      if (Array.isArray(node)) {
        var list = node.slice();
        if (!/^\d+$/.test(seg)) return list;
        var k = parseInt(seg, 10);
        if (k >= list.length) return list;
        list[k] = last ? value : put(list[k], i + 1);
        return list;
      }
      var map = node !== null && typeof node === 'object' && !(node instanceof Map) ? Object.assign({}, node) : {};
      Object.defineProperty(map, seg, { value: last ? value : put(map[seg], i + 1), writable: true, enumerable: true, configurable: true });
      return map;
    };
    return put(target, 0);
  },
  listOf: function () { return Array.prototype.slice.call(arguments); },
  mapOf: function () {
    var m = {};
    for (var i = 0; i + 1 < arguments.length; i += 2) {
      Object.defineProperty(m, String(arguments[i]), { value: arguments[i + 1], writable: true, enumerable: true, configurable: true });
    }
    return m;
  },
  map: function (a, f) { return Array.isArray(a) ? a.map(function (e, i) { return f(e, i); }) : []; },
  filter: function (a, f) { return Array.isArray(a) ? a.filter(function (e, i) { return f(e, i) === true; }) : []; },
  where: function (a, f) { return Array.isArray(a) ? a.filter(function (e, i) { return f(e, i) === true; }) : []; },
  any: function (a, f) { return Array.isArray(a) && a.some(function (e, i) { return f(e, i) === true; }); },
  all: function (a, f) { return !Array.isArray(a) || a.every(function (e, i) { return f(e, i) === true; }); },
  reduce: function (a, init, f) {
    var acc = init;
    if (Array.isArray(a)) for (var i = 0; i < a.length; i++) acc = f(acc, a[i]);
    return acc;
  },
  // A stable sort by key: numbers by value, other keys by their text, ties in input order.
  sortBy: function (a, f) {
    if (!Array.isArray(a)) return [];
    var rows = a.map(function (e, i) { return [f(e), i, e]; });
    rows.sort(function (x, y) {
      var p = x[0];
      var q = y[0];
      var c = typeof p === 'number' && typeof q === 'number' ? (p < q ? -1 : p > q ? 1 : 0) : R$._ctext(String(p), String(q));
      return c || x[1] - y[1];
    });
    return rows.map(function (r) { return r[2]; });
  },
  _ctext: function (a, b) {
    var x = a.toLowerCase();
    var y = b.toLowerCase();
    if (x !== y) return x < y ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  },

  // Texts.
  _str: function (v) { return typeof v === 'string' ? v : null; },
  _int: function (v) { return typeof v === 'number' ? Math.trunc(v) : null; },
  startsWith: function (s, p) { return typeof s === 'string' && typeof p === 'string' ? s.startsWith(p) : null; },
  endsWith: function (s, p) { return typeof s === 'string' && typeof p === 'string' ? s.endsWith(p) : null; },
  trim: function (s) { return typeof s === 'string' ? s.trim() : null; },
  replace: function (s, from, to) {
    if (typeof s !== 'string' || typeof from !== 'string' || typeof to !== 'string') return null;
    if (to.length > from.length) {
      var places = from === '' ? s.length + 1 : s.split(from).length - 1;
      if (s.length + places * (to.length - from.length) > R$._maxText) return null;
    }
    if (from === '') return s === '' ? to : to + s.split('').join(to) + to;
    return s.split(from).join(to);
  },
  split: function (s, separator) {
    return typeof s === 'string' && typeof separator === 'string' ? s.split(separator) : null;
  },
  substring: function (s, start, end) {
    if (typeof s !== 'string' || typeof start !== 'number') return null;
    var a = Math.min(Math.max(Math.trunc(start) || 0, 0), s.length);
    if (arguments.length > 2) {
      if (typeof end !== 'number') return null;
      return s.slice(a, Math.min(Math.max(Math.trunc(end) || 0, a), s.length));
    }
    return s.slice(a);
  },
  // The whole pad text once per missing character.
  _pad: function (s, width, pad, left) {
    if (pad === undefined) pad = ' ';
    if (typeof s !== 'string' || typeof width !== 'number' || typeof pad !== 'string') return null;
    var missing = Math.trunc(width) - s.length;
    if (!(missing > 0)) return s;
    if (s.length + missing * pad.length > R$._maxText) return null;
    var fill = pad.repeat(missing);
    return left ? fill + s : s + fill;
  },
  padLeft: function (s, width, pad) { return R$._pad(s, width, pad, true); },
  padRight: function (s, width, pad) { return R$._pad(s, width, pad, false); },
  print: function (v) {
    try { console.log(v); } catch (e) {}
    return null;
  },
  // Plural categories of the Slavic languages; "zero" and "two" when the forms name them.
  plural: function (count, forms) {
    var n;
    if (typeof count === 'number') n = Math.trunc(count);
    else if (typeof count === 'string') n = /^[+-]?\d+$/.test(count) ? parseInt(count, 10) : 0;
    else return null;
    forms = forms !== null && typeof forms === 'object' ? forms : {};
    var has = function (k) { return Object.prototype.hasOwnProperty.call(forms, k); };
    if (n === 0 && has('zero')) return forms.zero;
    if (n === 2 && has('two')) return forms.two;
    var m10 = Math.abs(n) % 10;
    var m100 = Math.abs(n) % 100;
    var category = 'other';
    if (m10 === 1 && m100 !== 11) category = 'one';
    else if (m10 >= 2 && m10 <= 4 && !(m100 >= 12 && m100 <= 14)) category = 'few';
    else if (m10 === 0 || m10 >= 5 || (m100 >= 11 && m100 <= 14)) category = 'many';
    var form = has(category) ? forms[category] : null;
    if (form != null) return form;
    return has('other') ? forms.other : null;
  },
  random: function (n) {
    if (typeof n !== 'number' || !(n > 0)) return 0;
    return Math.floor(Math.random() * Math.trunc(n));
  },
  fade: function (color, alpha) {
    var a = typeof alpha === 'number' && alpha === alpha ? Math.min(Math.max(alpha, 0), 1) : 1;
    if (typeof color === 'string' && /^\s*var\(/.test(color)) {
      return 'color-mix(in srgb, ' + color.trim() + ' ' + Math.round(a * 100) + '%, transparent)';
    }
    var c;
    if (typeof color === 'number' && Number.isFinite(color)) {
      c = Math.trunc(color);
    } else if (typeof color === 'string') {
      var t = color.trim().replace(/^#/, '').replace(/^0[xX]/, '');
      if (!/^[0-9a-fA-F]+$/.test(t)) return null;
      c = parseInt(t, 16);
    } else {
      return null;
    }
    return ((Math.round(a * 255) << 24) | (c & 0xffffff)) >>> 0;
  },
  jsonEncode: function (v) {
    if (v === undefined) v = null;
    if (!R$._fits(v)) return null;
    try {
      var t = JSON.stringify(v);
      return t === undefined || t.length > R$._maxText ? null : t;
    } catch (e) {
      return null;
    }
  },
  jsonDecode: function (s) {
    if (typeof s !== 'string') return null;
    try { return JSON.parse(s); } catch (e) { return null; }
  },

  // Collection updates: each gives a new value and leaves its argument as it was.
  add: function (a, item) {
    var list = Array.isArray(a) ? a.slice() : [];
    if (list.length >= R$._maxList) return null;
    list.push(item);
    return list;
  },
  remove: function (a, item) { return Array.isArray(a) ? a.filter(function (e) { return e !== item; }) : []; },
  toggle: function (a, item) { return Array.isArray(a) && a.indexOf(item) >= 0 ? R$.remove(a, item) : R$.add(a, item); },
  put: function (m, key, value) {
    var copy = R$._isMap(m) ? Object.assign({}, m) : {};
    Object.defineProperty(copy, String(key), { value: value, writable: true, enumerable: true, configurable: true });
    return copy;
  },
  removeKey: function (m, key) {
    var copy = R$._isMap(m) ? Object.assign({}, m) : {};
    delete copy[key];
    return copy;
  },
  _isMap: function (e) { return e !== null && typeof e === 'object' && !Array.isArray(e) && !(e instanceof Map); },
  hasWhere: function (a, key, value) {
    return Array.isArray(a) && a.some(function (e) { return R$._isMap(e) && Object.prototype.hasOwnProperty.call(e, key) && e[key] === value; });
  },
  removeWhere: function (a, key, value) {
    if (!Array.isArray(a)) return [];
    return a.filter(function (e) { return !(R$._isMap(e) && Object.prototype.hasOwnProperty.call(e, key) && e[key] === value); });
  },
  toggleWhere: function (a, item, key) {
    var v = R$._isMap(item) ? item[key] : null;
    return R$.hasWhere(a, key, v) ? R$.removeWhere(a, key, v) : R$.add(a, item);
  },
};
