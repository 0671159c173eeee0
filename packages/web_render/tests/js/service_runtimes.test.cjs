// The service runtimes of a page with the browser pieces faked: file uploads over a scripted
// fetch, the assistant's history, consent and answers, the captcha over a stub service, the
// consent runtime's stored choice and the analytics runtime's wait for consent.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { loadScript } = require('./load_script.cjs');

function memoryStorage(initial = {}) {
  const items = new Map(Object.entries(initial));
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
    removeItem: (k) => items.delete(k),
  };
}

const plain = (value) => JSON.parse(JSON.stringify(value));
const settle = () => new Promise((resolve) => setImmediate(resolve));

// A fetch whose answers the test gives per request; every request is kept.
function scriptedFetch() {
  const requests = [];
  const fetch = (url, init) => new Promise((resolve, reject) => {
    requests.push({ url, init, answer: (status, body) => resolve({
      status, ok: status >= 200 && status <= 299,
      json: () => (typeof body === 'string' ? Promise.reject(new Error('not json')) : Promise.resolve(body)),
    }), fail: () => reject(new Error('network')) });
  });
  return { fetch, requests };
}

// ---- Uploads

function uploader(options = {}) {
  const { fetch, requests } = scriptedFetch();
  const revoked = [];
  let input = null;
  const document = {
    createElement: () => {
      input = { style: {}, attributes: {}, listeners: {}, files: [], value: 'x',
        setAttribute(n, v) { this.attributes[n] = v; },
        addEventListener(n, f) { this.listeners[n] = f; },
        click() {} };
      return input;
    },
    body: { appendChild: () => {} },
  };
  const URL_ = class extends URL {};
  URL_.createObjectURL = (file) => `blob:${file.name}`;
  URL_.revokeObjectURL = (address) => revoked.push(address);
  const { R$upload } = loadScript('upload_runtime.js', ['R$upload'], {
    fetch, document, URL: URL_, location: { href: 'https://site.test/page', origin: 'https://site.test' },
  });
  const published = [];
  let done = 0;
  const instance = R$upload({
    url: () => options.url || '/upload', accept: 'image/*', multiple: true, maxBytes: 1000,
    idField: 'id', auto: false, headers: () => ({ 'content-type': 'text/evil', Authorization: 'Bearer t' }),
    origins: options.origins,
    out: (files, ids, pending) => published.push(plain({ files, ids, pending })),
    done: () => { done++; },
  });
  const choose = (files) => {
    instance.pick();
    input.files = files;
    input.listeners.change();
    assert.equal(input.value, '', 'the same file can be chosen again');
  };
  return { instance, requests, published, revoked, choose, done: () => done, last: () => published[published.length - 1] };
}

test('uploads send each file with its own type and encoded name, never a too-big one', async () => {
  const u = uploader();
  u.choose([new File([new Uint8Array(200)], 'café ü.png', { type: 'image/png' }),
    new File([new Uint8Array(2000)], 'big.png', { type: 'image/png' })]);
  assert.deepEqual(u.last().files.map((f) => [f.status, f.preview]), [['ready', 'blob:café ü.png'], ['error', '']]);
  u.instance.upload();
  assert.equal(u.requests.length, 1);
  const headers = u.requests[0].init.headers;
  assert.equal(headers['Content-Type'], 'image/png');
  assert.equal(headers['X-File-Name'], 'caf%C3%A9%20%C3%BC.png');
  assert.equal(headers.Authorization, 'Bearer t');
  assert.equal(headers['content-type'], undefined);
  assert.equal(u.last().pending, true);
  u.requests[0].answer(201, { id: 7 });
  await settle();
  assert.deepEqual(u.last().ids, ['7']);
  assert.equal(u.done(), 0, 'the too-big entry keeps the list from being done');
  u.instance.upload();
  assert.equal(u.requests.length, 1, 'a too-big file is not retried');
  u.instance.remove({ index: 1 });
  u.instance.upload();
  assert.equal(u.done(), 1);
});

test('an answer without an id is an error that upload() retries', async () => {
  const u = uploader();
  u.choose([new File(['a'], 'a.txt', { type: '' })]);
  u.instance.upload();
  assert.equal(u.requests[0].init.headers['Content-Type'], 'application/octet-stream');
  u.requests[0].answer(200, {});
  await settle();
  assert.equal(u.last().files[0].status, 'error');
  u.instance.upload();
  u.requests[1].answer(500, { id: 'x' });
  await settle();
  assert.equal(u.last().files[0].status, 'error');
  u.instance.upload();
  u.requests[2].answer(200, 'not json');
  await settle();
  assert.equal(u.last().files[0].status, 'error');
  u.instance.upload();
  u.requests[3].fail();
  await settle();
  assert.deepEqual(u.last().files.map((f) => f.status), ['error']);
  assert.equal(u.done(), 0);
});

test('an entry removed while it uploads changes nothing when its answer comes', async () => {
  const u = uploader();
  u.choose([new File(['s'], 'slow.png', { type: 'image/png' }), new File(['f'], 'fast.txt')]);
  u.instance.upload();
  u.instance.remove(0);
  assert.deepEqual(u.revoked, ['blob:slow.png']);
  u.requests[1].answer(200, { id: 'f1' });
  await settle();
  u.requests[0].answer(200, { id: 's1' });
  await settle();
  assert.deepEqual(u.last(), { files: [{ name: 'fast.txt', size: 1, type: '', preview: '', status: 'done', id: 'f1' }], ids: ['f1'], pending: false });
  assert.equal(u.done(), 1);
});

test('page headers stay home: another origin gets only the file headers', () => {
  const u = uploader({ url: 'https://files.example/up' });
  u.choose([new File(['a'], 'a.txt')]);
  u.instance.upload();
  assert.deepEqual(Object.keys(u.requests[0].init.headers), ['Content-Type', 'X-File-Name']);
});

test('an origin the site lists gets the page headers too', () => {
  const u = uploader({ url: 'https://files.example/up', origins: ['https://files.example'] });
  u.choose([new File(['a'], 'a.txt')]);
  u.instance.upload();
  assert.equal(u.requests[0].init.headers.Authorization, 'Bearer t');
});

test('upload() on an empty list is done at once', () => {
  const u = uploader();
  u.instance.upload();
  assert.equal(u.done(), 1);
});

// ---- Assistant

function assistant({ storage = memoryStorage(), consented = true, locale = 'en', now = 10 * 864e5, allowed = true } = {}) {
  const { fetch, requests } = scriptedFetch();
  const document = new EventTarget();
  document.getElementById = () => null;
  const opened = [];
  document.addEventListener('quorl:consent:open', () => opened.push(true));
  const window = { quorl: consented === null ? undefined : { consent: { analytics: consented } } };
  let question = '';
  const outs = [];
  const histories = [];
  const { R$assistant } = loadScript('assistant_runtime.js', ['R$assistant'], {
    fetch, document, window, localStorage: storage, CustomEvent, AbortController, setTimeout, clearTimeout,
    Date: { now: () => now },
  });
  const instance = R$assistant({
    url: '/_quorl/assistant', locale, node: '_rast0', note: '_rast0n', q: () => question,
    consent: () => allowed, hist: (h) => histories.push(plain(h)),
    out: (s, m, b, a, p) => outs.push({ s, m, b: plain(b), a, p }),
  });
  return {
    instance, requests, outs, histories, opened, document, window, storage,
    ask: (q) => { question = q; instance.ask(); },
    last: () => outs[outs.length - 1],
  };
}

test('without cookie consent a question is held, the banner reopens, and consent sends it', async () => {
  const a = assistant({ consented: false });
  a.ask('Where?');
  assert.equal(a.last().s, 'needsConsent');
  assert.equal(a.opened.length, 1);
  assert.equal(a.requests.length, 0);
  a.window.quorl.consent.analytics = true;
  a.document.dispatchEvent(new CustomEvent('quorl:consent', { detail: { analytics: true } }));
  assert.equal(a.requests.length, 1);
  assert.deepEqual(JSON.parse(a.requests[0].init.body), { question: 'Where?', locale: 'en', consent: true });
  assert.equal(a.requests[0].init.credentials, 'same-origin');
  a.requests[0].answer(200, { state: 'answered', message: 'Here', blocks: [{ t: 1 }] });
  await settle();
  assert.deepEqual(a.last(), { s: 'answered', m: 'Here', b: [{ t: 1 }], a: null, p: false });
  // Withdrawing consent forgets the history.
  a.document.dispatchEvent(new CustomEvent('quorl:consent', { detail: { analytics: false } }));
  assert.equal(a.storage.getItem('quorl.assistant.history'), null);
  assert.deepEqual(a.histories[a.histories.length - 1], []);
});

test('a question the page does not allow is refused without a request or the banner', () => {
  const a = assistant({ allowed: false });
  a.ask('Where?');
  assert.deepEqual(a.last(), { s: 'needsConsent', m: '', b: [], a: null, p: false });
  assert.equal(a.requests.length, 0);
  assert.equal(a.opened.length, 0);
  a.ask('   ');
  assert.equal(a.outs.length, 1, 'a blank question is ignored');
});

test('answers: a repeat comes from the history, odd states and failures are unavailable', async () => {
  const a = assistant({ consented: null });
  a.ask('Why');
  assert.deepEqual(a.last(), { s: 'asking', m: '', b: [], a: null, p: true });
  a.ask('Ignored while one is in flight');
  assert.equal(a.requests.length, 1);
  a.requests[0].answer(200, { state: 'answered', message: 'Because' });
  await settle();
  a.ask('  Why  ');
  assert.equal(a.requests.length, 1);
  assert.equal(a.last().m, 'Because');
  for (const [answer, expected] of [[[200, { state: 'thinking' }], 'unavailable'],
    [[200, { state: 'consentRequired' }], 'needsConsent'], [[503, { state: 'answered' }], 'unavailable'],
    [[200, 'not json'], 'unavailable'], [[200, { state: 'offTopic', message: 'No' }], 'offTopic']]) {
    a.ask(`q${a.requests.length}`);
    a.requests[a.requests.length - 1].answer(...answer);
    await settle();
    assert.equal(a.last().s, expected, JSON.stringify(answer));
    assert.equal(a.last().p, false);
  }
  a.ask('net');
  a.requests[a.requests.length - 1].fail();
  await settle();
  assert.equal(a.last().s, 'unavailable');
});

test('the history drops old and malformed entries and keeps ten per locale', async () => {
  const day = 864e5;
  const now = 100 * day;
  const stored = [
    { question: 'old', locale: 'en', at: now - 30 * day, message: 'x' },
    { question: 'fresh', locale: 'en', at: now - day, message: 'y' },
    { question: 7, locale: 'en', at: now },
    { question: 'ru', locale: 'ru', at: now, message: 'z' },
  ];
  const storage = memoryStorage({ 'quorl.assistant.history': JSON.stringify(stored) });
  const a = assistant({ storage, consented: true, now });
  assert.deepEqual(a.histories[0].map((e) => e.question), ['fresh']);
  assert.deepEqual(JSON.parse(storage.getItem('quorl.assistant.history')).map((e) => e.question), ['fresh', 'ru']);
  for (let i = 0; i < 11; i++) {
    a.ask(`q${i}`);
    a.requests[i].answer(200, { state: 'answered', message: `a${i}` });
    await settle();
  }
  const kept = JSON.parse(storage.getItem('quorl.assistant.history'));
  assert.equal(kept.filter((e) => e.locale === 'en').length, 10);
  assert.equal(kept[0].question, 'q10');
  assert.equal(kept[kept.length - 1].question, 'ru');
  a.instance.forget();
  assert.equal(storage.getItem('quorl.assistant.history'), null);
  // Unreadable storage reads as empty.
  const broken = assistant({ storage: memoryStorage({ 'quorl.assistant.history': '{' }) });
  assert.deepEqual(broken.histories[0], []);
});

test('a captcha challenge without a site key or captcha runtime fails as unavailable', async () => {
  const a = assistant({ consented: null });
  a.ask('robot?');
  a.requests[0].answer(200, { state: 'captchaRequired', captcha: { siteKey: 'ysc1_x' } });
  await settle();
  assert.equal(a.last().s, 'unavailable');
  a.ask('again');
  a.requests[1].answer(200, { state: 'captchaRequired' });
  await settle();
  assert.equal(a.last().s, 'unavailable');
});

// ---- Captcha

function captchaPage() {
  const events = { renders: [], executes: 0, resets: 0 };
  const head = { appendChild: (s) => { events.script = s; } };
  const node = { nodeType: 1, parentElement: null, closest: () => null, addEventListener: () => {} };
  const window = {};
  const document = { head, createElement: () => ({}), getElementById: (id) => (id === '_rcap0' ? node : null) };
  const loaded = loadScript('captcha_runtime.js', ['R$captcha'], {
    window, document, getComputedStyle: () => ({ backgroundColor: 'rgb(10, 10, 10)' }), CAPTCHA_SCRIPT: 'https://captcha.test/captcha.js',
  });
  const ready = () => {
    window.smartCaptcha = {
      render: (el, opts) => { events.renders.push(opts); return 1; },
      subscribe: (id, name, fn) => { events[name] = fn; },
      execute: () => { events.executes++; },
      reset: () => { events.resets++; },
    };
    window.__quorlCaptchaReady();
  };
  return { R$captcha: loaded.R$captcha, events, ready, window };
}

test('the captcha loads on the first verify and a token serves one verification', () => {
  const page = captchaPage();
  const outs = [];
  let verified = 0;
  const c = page.R$captcha({ cfg: { ysc: { siteKey: 'ysc1_k', invisible: true } }, node: '_rcap0', lang: 'ru',
    out: (t, f) => outs.push([t, f]), done: () => { verified++; } });
  assert.deepEqual(outs, [['', false]]);
  assert.equal(page.events.script, undefined, 'nothing is loaded before the visitor acts');
  c.verify();
  assert.equal(page.events.script.src, 'https://captcha.test/captcha.js?render=onload&onload=__quorlCaptchaReady');
  page.ready();
  const options = page.events.renders[0];
  assert.deepEqual([options.sitekey, options.hl, options.theme, options.invisible, options.hideShield], ['ysc1_k', 'ru', 'dark', true, false]);
  assert.equal(page.events.executes, 1, 'a verification asked for while loading starts at once');
  options.callback('t1');
  assert.equal(verified, 1);
  c.verify();
  assert.equal(page.events.resets, 1);
  assert.equal(verified, 1, 'a used token is not delivered again');
  options.callback('t2');
  assert.equal(verified, 2);
  page.events['network-error']();
  assert.deepEqual(outs[outs.length - 1], ['', true]);
  c.verify();
  assert.equal(verified, 2, 'a failed box stays failed');
});

test('a captcha without settings fails at once, and a script that cannot load fails the waiting', () => {
  const page = captchaPage();
  const outs = [];
  page.R$captcha({ cfg: null, node: '_rcap0', lang: 'en', out: (t, f) => outs.push([t, f]), done: null });
  assert.deepEqual(outs, [['', true]]);
  const other = page.R$captcha({ cfg: { ysc: { siteKey: 'ysc1_k' } }, node: '_rcap0', lang: 'en', out: (t, f) => outs.push([t, f]), done: null });
  other.verify();
  page.events.script.onerror();
  assert.deepEqual(outs[outs.length - 1], ['', true]);
});

// ---- Consent

function consentPage(storage, now = 400 * 864e5) {
  const document = new EventTarget();
  const banner = { style: { display: 'none' }, querySelector: () => null };
  document.getElementById = (id) => (id === 'r1' ? banner : null);
  document.querySelectorAll = () => [];
  document.querySelector = () => null;
  const heard = [];
  document.addEventListener('quorl:consent', (e) => heard.push(plain(e.detail)));
  const window = {};
  const reloads = [];
  const { _rconsent } = loadScript('consent_runtime.js', ['_rconsent'], {
    document, window, localStorage: storage, CustomEvent, location: { reload: () => reloads.push(1) },
    Date: { now: () => now },
  });
  const consent = _rconsent({ banner: 'r1', always: false });
  const synced = [];
  consent._sync = (a, m) => synced.push([a, m]);
  return { consent, banner, heard, window, reloads, synced };
}

test('a stored choice applies silently for 365 days; older, future or broken ones count as none', () => {
  const day = 864e5;
  const now = 400 * day;
  const cases = [
    ['364 days old', JSON.stringify({ a: true, m: false, ts: now - 364 * day }), true],
    ['365 days old', JSON.stringify({ a: true, m: false, ts: now - 365 * day }), false],
    ['from the future', JSON.stringify({ a: true, m: false, ts: now + day }), false],
    ['unreadable', '{oops', false],
    ['no time', JSON.stringify({ a: true, m: true }), false],
  ];
  for (const [name, stored, applied] of cases) {
    const page = consentPage(memoryStorage({ 'quorl.consent.v1': stored }), now);
    page.consent.start();
    if (applied) {
      assert.deepEqual(page.heard, [{ categories: ['analytics'], analytics: true, marketing: false }], name);
      assert.deepEqual(plain(page.window.quorl.consent), { necessary: true, analytics: true, marketing: false }, name);
    } else {
      assert.deepEqual(page.heard, [], name);
      assert.deepEqual(page.synced, [[false, false]], name);
    }
    // Nothing on this page waits for consent, so an undecided visitor sees no banner.
    assert.equal(page.banner.style.display, 'none', name);
  }
});

test('choices only grow without a reload; narrowing stores the choice and reloads', () => {
  const storage = memoryStorage();
  const page = consentPage(storage);
  page.consent.start();
  page.consent.allow('analytics');
  page.consent.allow('marketing');
  page.consent.allow('necessary');
  assert.deepEqual(page.heard.map((d) => d.categories), [['analytics'], ['analytics', 'marketing']]);
  assert.equal(page.reloads.length, 0);
  page.consent.deny('marketing');
  assert.equal(page.reloads.length, 1);
  assert.deepEqual(JSON.parse(storage.getItem('quorl.consent.v1')), { a: true, m: false, ts: 400 * 864e5 });
  assert.equal(page.heard.length, 2, 'a narrowing is applied after the reload, not now');
  // Storage that refuses still applies the choice to the page.
  const refusing = consentPage({ getItem: () => { throw new Error('no'); }, setItem: () => { throw new Error('no'); } });
  refusing.consent.start();
  refusing.consent.acceptAll();
  assert.deepEqual(plain(refusing.window.quorl.consent), { necessary: true, analytics: true, marketing: true });
});

// ---- Analytics

test('analytics requests no vendor tag before consent and goals before it do nothing', () => {
  const document = new EventTarget();
  const loaded = [];
  document.head = { appendChild: (s) => loaded.push(s.src) };
  document.createElement = () => ({});
  document.referrer = '';
  const window = {};
  // The runtime body as the page wraps it around the site's configuration.
  const body = fs.readFileSync(path.join(__dirname, '..', '..', 'web_scripts', 'analytics_runtime.js'), 'utf8')
    .replaceAll('METRIKA_TAG', '"https://mc.test/tag.js"').replaceAll('GTAG_SCRIPT', '"https://gtag.test/js"');
  const context = vm.createContext({ document, window, location: { href: 'https://site.test/' }, Date, CustomEvent });
  context.ym = undefined;
  vm.runInContext(`var R$analytics = (function (cfg) {\n${body}})(${JSON.stringify({
    ym: { id: 5, options: { clickmap: true, trackLinks: true, accurateTrackBounce: true, webvisor: false, ecommerce: false } },
    ga: { id: 'G-AB1' },
  })});\nthis.R$analytics = R$analytics;`, context);
  const { R$analytics } = context;
  assert.equal(R$analytics.goal('signup'), null);
  assert.deepEqual(loaded, []);
  document.dispatchEvent(new CustomEvent('quorl:consent', { detail: { categories: ['marketing'] } }));
  assert.deepEqual(loaded, []);
  document.dispatchEvent(new CustomEvent('quorl:consent', { detail: { categories: ['analytics'] } }));
  assert.deepEqual(loaded, ['https://mc.test/tag.js?id=5', 'https://gtag.test/js?id=G-AB1']);
  R$analytics.goal('signup', { plan: 'pro' });
  assert.deepEqual(plain(window.ym.a.at(-1)), { 0: 5, 1: 'reachGoal', 2: 'signup', 3: { plan: 'pro' } });
  assert.equal(plain(window.dataLayer.at(-1))[1], 'signup');
});
