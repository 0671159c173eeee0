// The base client runtime: the URL guard and escaper, storage-backed variables, colours, the
// theme switcher and navigation, the ticker and the layout size client, each loaded alone with the
// browser pieces it needs.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript } = require('./load_script.cjs');

function memoryStorage() {
  const items = new Map();
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
    removeItem: (k) => items.delete(k),
  };
}

test('_rurl blanks script addresses and keeps site paths and image data', () => {
  const { _rurl, _resc } = loadScript('url_guard.js', ['_rurl', '_resc']);
  assert.equal(_rurl(' JaVa\tScRiPt:alert(1)'), 'about:blank');
  assert.equal(_rurl('vbscript:x'), 'about:blank');
  assert.equal(_rurl('data:text/html,<b>'), 'about:blank');
  assert.equal(_rurl('data:image/png;base64,AAA'), 'data:image/png;base64,AAA');
  assert.equal(_rurl('/a/b:c'), '/a/b:c');
  assert.equal(_rurl('https://example.com/'), 'https://example.com/');
  assert.equal(_resc('<a href="x">&</a>'), '&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;');
});

test('storage reads back by the type of the default', () => {
  const localStorage = memoryStorage();
  const sessionStorage = memoryStorage();
  const { _rstoreGet, _rstoreSet } = loadScript('storage_runtime.js', ['_rstoreGet', '_rstoreSet'],
    { localStorage, sessionStorage });
  assert.equal(_rstoreGet('n', 5, 0), 5);
  _rstoreSet('n', 7, 0);
  assert.equal(_rstoreGet('n', 5, 0), 7);
  assert.equal(_rstoreGet('n', 5, 1), 5);
  localStorage.setItem('n', 'abc');
  assert.ok(Number.isNaN(_rstoreGet('n', 5, 0)));
  _rstoreSet('list', [1, 'a'], 1);
  assert.equal(sessionStorage.getItem('list'), '[1,"a"]');
  assert.equal(JSON.stringify(_rstoreGet('list', [], 1)), '[1,"a"]');
  _rstoreSet('flag', false, 0);
  assert.equal(_rstoreGet('flag', true, 0), false);
});

test('R$col writes opaque colours as hex and others as rgba', () => {
  const { R$col } = loadScript('color_runtime.js', ['R$col']);
  assert.equal(R$col(0xff3a6b9c), '#3a6b9c');
  assert.equal(R$col(0x803a6b9c), 'rgba(58,107,156,0.502)');
  assert.equal(R$col('red'), 'red');
});

function fakeDocument() {
  const attributes = new Map();
  const root = {
    getAttribute: (n) => (attributes.has(n) ? attributes.get(n) : null),
    setAttribute: (n, v) => attributes.set(n, String(v)),
    removeAttribute: (n) => attributes.delete(n),
  };
  const listeners = {};
  return {
    documentElement: root,
    addEventListener: (type, f) => { (listeners[type] = listeners[type] || []).push(f); },
    listeners,
    querySelectorAll: () => [],
  };
}

test('R$theme: the stored choice wins over a simulation', () => {
  const document = fakeDocument();
  const localStorage = memoryStorage();
  const matchMedia = () => ({ matches: false, addEventListener() {} });
  const { R$theme } = loadScript('theme_runtime.js', ['R$theme'], { document, localStorage, matchMedia });
  const seen = [];
  R$theme.on((v) => seen.push(v));
  assert.equal(R$theme.eff(), 'light');
  R$theme.set('light');
  R$theme.simulate('dark', true);
  assert.equal(R$theme.eff(), 'dark');
  R$theme.simulate('dark');
  assert.equal(R$theme.eff(), 'light');
  R$theme.set('system');
  assert.equal(localStorage.getItem('quorl-theme'), null);
  assert.equal(R$theme.eff(), 'dark');
  R$theme.toggle();
  assert.equal(localStorage.getItem('quorl-theme'), 'light');
  assert.deepEqual(seen.slice(-1), ['light']);
});

test('R$nav: outside addresses open a new tab, site paths stay on the site', () => {
  const document = fakeDocument();
  const opened = [];
  const location = { href: '/' };
  let backs = 0;
  const window = {
    QUORL_PREFIX: '/ru',
    open: (p) => { opened.push(p); return {}; },
  };
  const { R$nav } = loadScript('nav_runtime.js', ['R$nav'],
    { document, location, window, history: { back: () => { backs += 1; } } });
  assert.equal(R$nav.show(''), null);
  R$nav.show('//evil.example');
  assert.deepEqual(opened, ['//evil.example']);
  R$nav.show('docs/start');
  assert.equal(location.href, '/ru/docs/start');
  R$nav.show('/\\evil.example');
  assert.equal(location.href, '/ru/docs/start');
  R$nav.close();
  assert.equal(backs, 1);
  document.listeners.keydown[0]({ key: 'Escape' });
  assert.equal(backs, 2);
});

test('a ticker keeps running only while its body returns true', () => {
  const timers = [];
  const setInterval = (fn, ms) => { const timer = { fn, ms, cleared: false }; timers.push(timer); return timer; };
  const clearInterval = (timer) => { timer.cleared = true; };
  const { _ticker } = loadScript('ticker_runtime.js', ['_ticker'], { setInterval, clearInterval });
  let calls = 0;
  _ticker(250, () => { calls += 1; return calls < 3 ? true : 'done'; });
  assert.equal(timers[0].ms, 250);
  for (let i = 0; i < 5 && !timers[0].cleared; i++) timers[0].fn();
  assert.equal(calls, 3);
  assert.ok(timers[0].cleared);
  // A body that fails stops its ticker too.
  _ticker(100, () => { throw new Error('boom'); });
  assert.throws(() => timers[1].fn());
  assert.ok(timers[1].cleared);
});

test('a layout box reports its size once per change and is given up when it never settles', () => {
  let observed = null;
  class ResizeObserver {
    constructor(callback) { this.callback = callback; this.connected = true; observed = this; }
    observe() {}
    disconnect() { this.connected = false; }
  }
  const box = { tagName: 'DIV', parentElement: {}, width: 300, height: 40 };
  box.getBoundingClientRect = () => ({ width: box.width, height: box.height, top: 0 });
  const warnings = [];
  const document = { body: {}, hidden: true, querySelector: (selector) => (selector.includes('"0"') ? box : null) };
  const frames = [];
  const globals = {
    document, ResizeObserver, setTimeout: (f) => frames.push(f),
    console: { error: (m) => warnings.push(m), warn: (m) => warnings.push(m), log() {} },
  };
  const frame = loadScript('frame.js', ['_rframe'], globals);
  const { _size } = loadScript('size_runtime.js', ['_size'], { ...globals, _rframe: frame._rframe });
  const reports = [];
  _size(0, (w, h) => reports.push([w, h]));
  observed.callback();
  observed.callback();
  frames.splice(0).forEach((f) => f());
  assert.deepEqual(reports, [[300, 40]]);
  box.width = 200;
  observed.callback();
  frames.splice(0).forEach((f) => f());
  assert.deepEqual(reports, [[300, 40], [200, 40]]);
  for (let i = 0; i < 70; i++) { box.width = 100 + i; observed.callback(); }
  assert.equal(observed.connected, false);
  assert.ok(warnings.some((m) => m.includes('never settles')));
  _size(7, () => {});
  assert.ok(warnings.some((m) => m.includes('LayoutBuilder box 7 not found')));
});
