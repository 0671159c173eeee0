// Drives the service pages the compiler wrote (forms, records, uploads, consent, assistant and
// captcha) in Debian's Chromium against a loopback server that answers uploads and the assistant
// end point. Every request that leaves the loopback server is recorded and answered by a stub of
// the vendor's script, so a test can tell exactly what reached a third party, and when.
//
//   node service_browser.cjs FOLDER
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { tool, chromiumLaunchOptions } = require(path.join(__dirname, '..', '..', '..', 'web_server',
  'tests', 'site_checks', 'site_pages.cjs'));

// ---- The loopback server

function startServer(folder) {
  const uploads = [];
  const questions = [];
  const held = [];
  const server = http.createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const body = Buffer.concat(chunks);
      const url = new URL(request.url, 'http://127.0.0.1');
      if (request.method === 'POST' && url.pathname === '/upload') {
        const name = request.headers['x-file-name'];
        uploads.push({ headers: request.headers, size: body.length, name });
        const answer = () => {
          response.writeHead(201, { 'content-type': 'application/json' });
          response.end(JSON.stringify({ id: decodeURIComponent(name).startsWith('slow') ? 8 : 7 }));
        };
        if (decodeURIComponent(name).startsWith('slow')) held.push(answer);
        else answer();
        return;
      }
      if (request.method === 'POST' && url.pathname === '/_quorl/assistant') {
        const asked = JSON.parse(body.toString('utf8'));
        questions.push(asked);
        if (asked.question === 'hang') return; // never answered
        response.writeHead(200, { 'content-type': 'application/json' });
        if (asked.question === 'odd') {
          response.end(JSON.stringify({ state: 'thinking' }));
        } else if (asked.question === 'robot?' && !asked.captchaToken) {
          response.end(JSON.stringify({ state: 'captchaRequired', captcha: { siteKey: 'ysc1_test' } }));
        } else {
          response.end(JSON.stringify({ state: 'answered', message: `About ${asked.question}`, blocks: [] }));
        }
        return;
      }
      const file = path.join(folder, path.basename(url.pathname));
      if (request.method === 'GET' && fs.existsSync(file) && file.endsWith('.html')) {
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        response.end(fs.readFileSync(file));
        return;
      }
      response.writeHead(404);
      response.end();
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    server, uploads, questions, held, origin: `http://127.0.0.1:${server.address().port}`,
  })));
}

// ---- Stub vendors

const kCaptchaStub = `
window.__captcha = { renders: [], resets: 0, executes: 0 };
window.smartCaptcha = {
  render: function (el, opts) { window.__captcha.renders.push(opts); return 1; },
  subscribe: function () {},
  execute: function () {
    var n = ++window.__captcha.executes;
    var opts = window.__captcha.renders[window.__captcha.renders.length - 1];
    setTimeout(function () { opts.callback('tok-' + n); }, 10);
  },
  reset: function () { window.__captcha.resets++; },
};
window.__quorlCaptchaReady();`;

// Every request that does not go to the loopback server: recorded, answered by a stub.
async function stubThirdParties(context, origin) {
  const seen = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(origin)) return route.continue();
    seen.push(url);
    let body = '';
    const name = new URL(url).pathname;
    if (name === '/captcha.js') body = kCaptchaStub;
    else if (name.endsWith('/a.js') || name.endsWith('/b.js') || name.endsWith('/m.js')) {
      body = `(window.__ran = window.__ran || []).push(${JSON.stringify(path.basename(name, '.js'))});`;
    }
    return route.fulfill({ status: 200, contentType: 'text/javascript', body });
  });
  return seen;
}

const variable = (page, name) => page.evaluate((n) => window.__quorlState[window.__quorlVars[n]], name);
const call = (page, name, arg) => page.evaluate(([n, a]) => window.__quorlState[window.__quorlVars[n]](a), [name, arg]);
const until = (page, name, expected) =>
  page.waitForFunction(([n, v]) => JSON.stringify(window.__quorlState[window.__quorlVars[n]]) === JSON.stringify(v),
    [name, expected], { timeout: 10000 });

// ---- Forms

async function checkForms(page, origin) {
  await page.goto(`${origin}/forms.html`);
  const errorOf = (id) => page.evaluate((i) => {
    const field = document.getElementById(i).closest('[data-quorl-field]');
    const slot = field && field.querySelector('[data-quorl-error]');
    return slot ? slot.textContent : null;
  }, id);
  await page.click('#send');
  assert.equal(await errorOf('nick'), 'This field is required');
  // A blank optional e-mail passes.
  assert.equal(await errorOf('mail'), '');
  await page.fill('#nick input', 'ab');
  await page.click('#send');
  assert.equal(await errorOf('nick'), 'At least three letters');
  await page.fill('#mail input', 'not mail');
  await page.click('#send');
  assert.equal(await errorOf('mail'), 'Enter a valid email address');
  // The saved value keeps its colon.
  await page.click('#fill');
  assert.equal(await page.inputValue('input[name="note"]'), 'a:b');
}

// ---- Records

const countText = (page) => page.locator('span', { hasText: /^Count: / }).textContent();
const flagText = (page) => page.locator('span', { hasText: /^(granted|refused)$/ }).textContent();

async function checkRecords(page, origin) {
  await page.goto(`${origin}/records.html`);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  assert.equal(await countText(page), 'Count: 0');
  await page.click('button:has-text("Add")');
  await page.click('button:has-text("Add")');
  assert.equal(await countText(page), 'Count: 2');
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('_rec:notes')));
  assert.equal(stored.length, 2);
  assert.notEqual(stored[0].id, stored[1].id);
  await page.reload();
  assert.equal(await countText(page), 'Count: 2');
}

// ---- Uploads

async function pickFiles(page, files) {
  const chooser = page.waitForEvent('filechooser');
  await call(page, 'pick');
  await (await chooser).setFiles(files);
}

async function checkUploads(page, origin, served) {
  await page.goto(`${origin}/upload.html`);
  await pickFiles(page, [
    { name: 'café ü.png', mimeType: 'image/png', buffer: Buffer.alloc(200, 1) },
    { name: 'big.bin', mimeType: 'application/octet-stream', buffer: Buffer.alloc(2000, 2) },
  ]);
  let files = await variable(page, 'files');
  assert.deepEqual(files.map((f) => f.status), ['ready', 'error']);
  assert.ok(files[0].preview.startsWith('blob:'));
  assert.equal(files[1].preview, '');
  await call(page, 'upload');
  await until(page, 'ids', ['7']);
  assert.equal(served.uploads.length, 1, 'the too-big file is never sent');
  const sent = served.uploads[0];
  assert.equal(sent.headers['content-type'], 'image/png');
  assert.equal(sent.headers['x-file-name'], 'caf%C3%A9%20%C3%BC.png');
  assert.equal(sent.size, 200);
  assert.equal(await variable(page, 'done'), 0, 'a list with an error entry is not done');
  await call(page, 'upload');
  assert.equal(served.uploads.length, 1, 'upload() does not retry a too-big file');
  await call(page, 'remove', { index: 1 });
  await call(page, 'upload');
  await until(page, 'done', 1);

  // Removing an entry while it uploads leaves the others' results where they belong.
  await page.reload();
  await pickFiles(page, [
    { name: 'slow.txt', mimeType: 'text/plain', buffer: Buffer.from('slow') },
    { name: 'fast.txt', mimeType: 'text/plain', buffer: Buffer.from('fast') },
  ]);
  const before = served.uploads.length;
  await call(page, 'upload');
  await until(page, 'ids', ['7']);
  assert.equal(await variable(page, 'pending'), true);
  await call(page, 'remove', 0);
  files = await variable(page, 'files');
  assert.deepEqual(files.map((f) => [f.name, f.status]), [['fast.txt', 'done']]);
  served.held.splice(0).forEach((answer) => answer());
  await until(page, 'pending', false);
  files = await variable(page, 'files');
  assert.deepEqual(files.map((f) => [f.name, f.status, f.id]), [['fast.txt', 'done', '7']]);
  assert.deepEqual(await variable(page, 'ids'), ['7']);
  assert.equal(served.uploads.length, before + 2);
}

// ---- Consent

async function checkConsent(context, origin) {
  const page = await context.newPage();
  const seen = await stubThirdParties(context, origin);
  await page.goto(`${origin}/consent.html`);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForTimeout(300);
  assert.deepEqual(seen, [], 'no third-party request before consent');
  assert.equal(await page.isVisible('[data-quorl-consent]'), true);
  assert.equal(await flagText(page), 'refused');

  await page.click('[data-consent-act="accept"]');
  await page.waitForFunction(() => (window.__ran || []).length === 3);
  // Analytics first, then marketing; each in document order.
  assert.deepEqual(await page.evaluate(() => window.__ran), ['a', 'b', 'm']);
  assert.ok(seen.some((url) => url.startsWith('https://mc.yandex.ru/metrika/tag.js?id=12345678')));
  assert.equal(await flagText(page), 'granted');
  assert.equal(await page.isVisible('[data-quorl-consent]'), false);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quorl.consent.v1')));
  assert.deepEqual([stored.a, stored.m], [true, true]);

  // Withdrawing reloads the page, after which nothing gated runs.
  const reloaded = page.waitForEvent('load');
  await page.evaluate(() => document.dispatchEvent(new CustomEvent('quorl:consent:open')));
  await page.click('[data-consent-act="reject"]');
  await reloaded;
  seen.length = 0;
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.__ran), undefined);
  assert.deepEqual(seen, []);
  assert.equal(await flagText(page), 'refused');
  assert.equal(await page.isVisible('[data-quorl-consent]'), false, 'a stored refusal keeps the banner hidden');

  // A choice a year and a day old, or one from the future, counts as none.
  for (const offset of [-366 * 864e5, 30 * 864e5]) {
    await page.evaluate((ts) => localStorage.setItem('quorl.consent.v1', JSON.stringify({ a: true, m: true, ts })), Date.now() + offset);
    await page.reload();
    await page.waitForTimeout(200);
    assert.equal(await page.isVisible('[data-quorl-consent]'), true);
    assert.equal(await page.evaluate(() => window.__ran), undefined);
  }
  // An unreadable choice too.
  await page.evaluate(() => localStorage.setItem('quorl.consent.v1', '{oops'));
  await page.reload();
  assert.equal(await page.isVisible('[data-quorl-consent]'), true);

  // "Customize" shows the applied choice; saving analytics alone wakes only analytics.
  await page.click('[data-consent-act="settings"]');
  assert.equal(await page.isChecked('[data-consent-cat="analytics"]'), false);
  await page.check('[data-consent-cat="analytics"]');
  await page.click('[data-consent-act="save"]');
  await page.waitForFunction(() => (window.__ran || []).length === 2);
  assert.deepEqual(await page.evaluate(() => window.__ran), ['a', 'b']);
  // Granting marketing as well does not reload.
  await page.evaluate(() => { window.__kept = true; });
  await page.click('button:has-text("Allow marketing")');
  await page.waitForFunction(() => (window.__ran || []).length === 3);
  assert.equal(await page.evaluate(() => window.__kept), true);
  assert.deepEqual(await page.evaluate(() => window.quorl.consent), { necessary: true, analytics: true, marketing: true });
  await page.close();
}

// ---- Assistant

async function checkAssistant(context, origin, served) {
  const page = await context.newPage();
  const seen = await stubThirdParties(context, origin);
  await page.clock.install();
  await page.goto(`${origin}/assistant.html`);
  await page.evaluate(() => {
    localStorage.clear();
    localStorage.setItem('quorl.assistant.history', JSON.stringify([{ question: 'Old?', locale: 'en', at: Date.now(), message: 'Stored' }]));
  });
  await page.reload();
  // Nothing waits for consent on the page itself, so the banner stays hidden until asked for;
  // the stored history stays unread until the visitor consents.
  assert.equal(await page.isVisible('[data-quorl-consent]'), false);
  assert.deepEqual(await variable(page, 'history'), []);
  const ask = async (q) => {
    await page.fill('input[type="text"]', q);
    await call(page, 'ask');
  };

  await ask('Where?');
  assert.equal(await variable(page, 'state'), 'needsConsent');
  assert.equal(await page.isVisible('[data-quorl-consent]'), true, 'asking reopens the banner');
  assert.equal(served.questions.length, 0);
  // Granting consent sends the held question.
  await page.click('[data-consent-act="accept"]');
  await until(page, 'state', 'answered');
  assert.equal(await variable(page, 'message'), 'About Where?');
  assert.deepEqual((await variable(page, 'history')).map((e) => e.question), ['Where?', 'Old?']);
  assert.equal(served.questions.length, 1);
  assert.equal(served.questions[0].consent, true);
  // The same question with blanks around it comes from the history.
  await page.evaluate(() => { window.__quorlState[window.__quorlVars.state] = 'idle'; });
  await ask('  Where?  ');
  assert.equal(await variable(page, 'state'), 'answered');
  assert.equal(served.questions.length, 1);

  // An unknown state is "unavailable".
  await ask('odd');
  await until(page, 'state', 'unavailable');

  // A captcha challenge: the vendor script loads only now, and the question goes again with the
  // token.
  assert.deepEqual(seen.filter((u) => u.includes('captcha')), []);
  await ask('robot?');
  await until(page, 'state', 'answered');
  assert.ok(seen.some((u) => u.startsWith('https://smartcaptcha.yandexcloud.net/captcha.js?render=onload&onload=__quorlCaptchaReady')));
  const robot = served.questions.filter((q) => q.question === 'robot?');
  assert.deepEqual(robot.map((q) => q.captchaToken), [undefined, 'tok-1']);
  assert.equal(await page.isVisible('#_rast0n'), true, 'the captcha notice shows with the box');

  // A server that never answers ends "unavailable" after 60 s, and the next question goes.
  await ask('hang');
  await until(page, 'pending', true);
  await page.clock.fastForward(60001);
  await until(page, 'state', 'unavailable');
  assert.equal(await variable(page, 'pending'), false);
  await ask('next');
  await until(page, 'state', 'answered');
  await page.close();
}

// ---- Captcha

async function checkCaptcha(context, origin) {
  const page = await context.newPage();
  const seen = await stubThirdParties(context, origin);
  await page.goto(`${origin}/captcha.html`);
  await page.waitForTimeout(200);
  assert.deepEqual(seen, [], 'the captcha service is not asked before the visitor acts');
  // Starting to fill a field beside the box loads the service.
  await page.focus('input[type="text"]');
  await page.waitForFunction(() => typeof window.smartCaptcha === 'object');
  assert.equal(seen.length, 1);
  await call(page, 'verify');
  await until(page, 'verified', 1);
  assert.equal(await variable(page, 'token'), 'tok-1');
  // A token serves one verification: the next verify resets the box and waits for a new one.
  await call(page, 'verify');
  await until(page, 'verified', 2);
  assert.equal(await page.evaluate(() => window.__captcha.resets), 1);
  assert.equal(await variable(page, 'token'), 'tok-2');
  assert.equal(seen.filter((u) => u.includes('captcha.js')).length, 1);
  await page.close();
}

async function main() {
  const folder = process.argv[2];
  if (!folder) throw new Error('usage: node service_browser.cjs FOLDER');
  const served = await startServer(folder);
  const { chromium } = tool('playwright-core');
  const browser = await chromium.launch(chromiumLaunchOptions());
  const errors = [];
  try {
    const fresh = async () => {
      const context = await browser.newContext();
      context.on('weberror', (e) => errors.push(e.error().message));
      return context;
    };
    let context = await fresh();
    const page = await context.newPage();
    await stubThirdParties(context, served.origin);
    for (const [name, check] of [['forms', checkForms], ['records', checkRecords]]) {
      try { await check(page, served.origin); } catch (e) { e.message = `${name}: ${e.message}`; throw e; }
    }
    try { await checkUploads(page, served.origin, served); } catch (e) { e.message = `uploads: ${e.message}`; throw e; }
    await context.close();
    for (const [name, check] of [['consent', checkConsent], ['assistant', checkAssistant], ['captcha', checkCaptcha]]) {
      context = await fresh();
      try { await check(context, served.origin, served); } catch (e) { e.message = `${name}: ${e.message}`; throw e; }
      await context.close();
    }
  } finally {
    await browser.close();
    served.server.close();
  }
  assert.deepEqual(errors, [], 'no page error');
  console.log('service pages behave');
}

main().catch((error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
