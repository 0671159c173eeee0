// Drives the code block runtime (the script file given as the first argument) against a small
// stand-in of the browser: elements by id, document and window events, fetch, timers and the
// clipboard. Prints one line per failed check and exits with 1 when any failed.
'use strict';
const fs = require('fs');
const vm = require('vm');

function makeElement(id) {
  const listeners = {};
  const attributes = {};
  return {
    id, style: { display: '' }, textContent: '', value: '', disabled: false, offsetHeight: 120,
    children: [], srcdoc: '', contentWindow: { frameOf: id },
    addEventListener(type, fn) { (listeners[type] = listeners[type] || []).push(fn); },
    fire(type, event) { (listeners[type] || []).forEach((fn) => fn(event || {})); },
    setAttribute(name, value) { attributes[name] = String(value); },
    getAttribute(name) { return name in attributes ? attributes[name] : null; },
    appendChild(child) { this.children.push(child); this.textContent += child.textContent; },
    focus() { this.focused = true; },
  };
}

function makeBrowser(live) {
  const elements = {};
  for (const letter of live ? 'ckprtnf' : 'ck') elements['_rcode0' + letter] = makeElement('_rcode0' + letter);
  elements._rcode0c.textContent = 'Text a';
  for (const letter of 'ntf') if (elements['_rcode0' + letter]) elements['_rcode0' + letter].style.display = 'none';
  const docListeners = {};
  const winListeners = {};
  const timers = [];
  const requests = [];
  const dispatched = [];
  const root = makeElement('html');
  const document = {
    documentElement: root,
    getElementById: (id) => elements[id] || null,
    createElement: () => makeElement(''),
    addEventListener(type, fn) { (docListeners[type] = docListeners[type] || []).push(fn); },
    dispatchEvent(event) { dispatched.push(event.type); (docListeners[event.type] || []).forEach((fn) => fn(event)); },
  };
  const window = {
    quorl: { consent: { analytics: false } },
    addEventListener(type, fn) { (winListeners[type] = winListeners[type] || []).push(fn); },
    matchMedia: () => ({ matches: false }),
  };
  window.AbortController = class { constructor() { this.signal = { aborted: false }; } abort() { this.signal.aborted = true; } };
  const context = {
    window, document, navigator: { clipboard: { writeText: (t) => { context.copied = t; return Promise.resolve(); } } },
    setTimeout(fn, ms) { timers.push({ fn, ms }); return timers.length; },
    clearTimeout(handle) { if (timers[handle - 1]) timers[handle - 1].fn = null; },
    fetch(url, init) {
      return new Promise((resolve, reject) => requests.push({ url, init, resolve, reject }));
    },
    CustomEvent: class { constructor(type, init) { this.type = type; this.detail = init && init.detail; } },
    JSON, Math, String, Array, isFinite,
  };
  context.window.AbortController = window.AbortController;
  context.AbortController = window.AbortController;
  vm.createContext(context);
  vm.runInContext(fs.readFileSync(process.argv[2], 'utf8'), context);
  vm.runInContext('R$code("_rcode0", ' + live + ', {copy: "Copy", copied: "Copied", notes: {consent: "C", tooWide: "W", failed: "F", tooMany: "M"}})', context);
  const answer = (status, body) => ({ ok: status >= 200 && status < 300, status, json: () => Promise.resolve(body) });
  return {
    el: (letter) => elements['_rcode0' + letter], context, window, document, timers, requests, dispatched, answer,
    runTimers: (ms) => timers.filter((t) => t.fn && t.ms === ms).forEach((t) => { const fn = t.fn; t.fn = null; fn(); }),
    message: (source, data) => (winListeners.message || []).forEach((fn) => fn({ source, data })),
  };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
let failed = 0;
function check(name, condition) {
  if (!condition) { failed++; console.log('FAILED: ' + name); }
}

async function main() {
  {
    const b = makeBrowser(false);
    b.el('k').fire('click');
    await settle();
    check('copy writes the code text', b.context.copied === 'Text a');
    check('copy shows the copied label', b.el('k').textContent === 'Copied');
    b.runTimers(1500);
    check('the copy label comes back', b.el('k').textContent === 'Copy');
  }
  {
    const b = makeBrowser(true);
    b.el('r').fire('click');
    check('a run before consent waits and asks', b.requests.length === 0 && b.el('n').textContent === 'C' && b.dispatched.includes('quorl:consent:open'));
    b.document.dispatchEvent({ type: 'quorl:consent', detail: { analytics: false } });
    check('consent without analytics does not start', b.requests.length === 0);
    b.window.quorl.consent.analytics = true;
    b.document.dispatchEvent({ type: 'quorl:consent', detail: { analytics: true } });
    b.document.dispatchEvent({ type: 'quorl:consent', detail: { analytics: true } });
    check('consent starts the waiting run once', b.requests.length === 1);
    const sent = JSON.parse(b.requests[0].init.body);
    check('the request carries the text and consent', b.requests[0].url === '/_quorl/play' && sent.source === 'Text a' && sent.consent === true && sent.dark === false);
    check('the run button is busy', b.el('r').disabled === true && b.el('r').getAttribute('aria-busy') === 'true');
    b.el('r').fire('click');
    check('no second run while one is under way', b.requests.length === 1);
    b.requests[0].resolve(b.answer(200, { state: 'ok', document: '<p>hi</p>', code: [['Text', '#569cd6'], [' a', null]] }));
    await settle(); await settle();
    check('the result shows in the frame', b.el('f').srcdoc === '<p>hi</p>' && b.el('f').style.display === 'block');
    check('the block is released', b.el('r').disabled === false && b.el('r').getAttribute('aria-busy') === 'false');
    check('runs that add up recolour the code', b.el('c').children.length === 2 && b.el('c').children[0].style.color === '#569cd6');
    b.message(b.el('f').contentWindow, { quorlPlayHeight: 9999 });
    check('the frame height is clamped', b.el('f').style.height === '640px');
    b.message({ other: true }, { quorlPlayHeight: 100 });
    check('messages of other sources are ignored', b.el('f').style.height === '640px');
  }
  {
    const b = makeBrowser(true);
    b.window.quorl.consent.analytics = true;
    b.el('p').fire('click');
    check('a click on the code opens the editor', b.el('t').style.display === 'block' && b.el('t').value === 'Text a' && b.el('p').style.display === 'none');
    b.el('t').value = 'Text b';
    b.el('r').fire('click');
    b.el('t').value = 'Text c';
    b.requests[0].resolve(b.answer(200, { state: 'ok', document: 'x', code: [['Text b', null]] }));
    await settle(); await settle();
    check('an edit made during the run keeps the block', b.el('t').style.display === 'block' && b.el('c').children.length === 0);
    b.el('r').fire('click');
    b.requests[1].resolve(b.answer(200, { state: 'tooWide' }));
    await settle(); await settle();
    check('a named state shows its note', b.el('n').textContent === 'W' && b.el('n').style.display === 'block');
    b.el('r').fire('click');
    b.requests[2].resolve(b.answer(200, { state: 'strange' }));
    await settle(); await settle();
    check('an unknown state shows the failed note', b.el('n').textContent === 'F');
    b.el('r').fire('click');
    b.requests[3].resolve(b.answer(429, {}));
    await settle(); await settle();
    check('status 429 is too many runs', b.el('n').textContent === 'M');
  }
  {
    const b = makeBrowser(true);
    b.window.quorl.consent.analytics = true;
    b.el('r').fire('click');
    b.requests[0].resolve(b.answer(200, { state: 'ok', document: 'x', code: [['Text', '#fff']] }));
    await settle(); await settle();
    check('runs that do not add up leave the code', b.el('c').children.length === 0 && b.el('c').textContent === 'Text a');
  }
  {
    const b = makeBrowser(true);
    b.window.quorl.consent.analytics = true;
    b.el('r').fire('click');
    b.runTimers(30000);
    check('the time limit says failed and releases', b.el('n').textContent === 'F' && b.el('r').disabled === false);
    b.requests[0].resolve(b.answer(200, { state: 'ok', document: 'late', code: [] }));
    await settle(); await settle();
    check('a late answer changes nothing', b.el('f').srcdoc === '' && b.el('n').textContent === 'F');
  }
  console.log((failed ? 0 : 1) + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
}

main();
