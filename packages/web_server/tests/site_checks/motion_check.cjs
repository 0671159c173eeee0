// Drives the motion fixture site in Debian's Chromium through playwright-core, on Playwright's
// own clock where time matters: a round dot stays round on a 2:1 surface, a stroke drawn in part
// sets its dash and removes it once drawn whole, an animated number reaches its target and is not
// restarted by the same target sent again, reduced motion makes tweens jump and loops rest, a loop
// off screen stops, a ticker stops once its body does not return true, and the code blocks copy
// (the editor's text once it is open), wait for analytics consent, run against a fake
// "/_quorl/play" endpoint on the loopback server, recolour the code only from runs that add up to
// the unchanged text sent, turn refusals into notes, ignore a late answer and take height
// messages only from their own frame.
//
//   node motion_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const assert = require('node:assert/strict');
const { checkOneSite, watchProblems } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

const kShown = /^Shown /;

async function shownNumber(page) {
  return Number((await page.getByText(kShown).textContent()).replace('Shown ', ''));
}

// Resolves once the browser has worked out, in a rendering step of its own, whether the element
// is in view, and tells whether it is. The page's observers were made before this one, so by then
// they have had their report on the same step: the loop's pause or run no longer waits on the
// browser's rendering, which the installed clock does not drive and a busy machine delays.
async function viewReported(locator) {
  return locator.evaluate((element) => new Promise((done) => {
    const observer = new IntersectionObserver((entries) => {
      observer.disconnect();
      done(entries[entries.length - 1].isIntersecting);
    });
    observer.observe(element);
  }));
}

async function checkPaint(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 900, height: 1200 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    const dot = await page.locator('#wide ellipse').evaluate((e) => {
      const box = e.getBoundingClientRect();
      return { width: box.width, height: box.height };
    });
    assert.ok(Math.abs(dot.width - dot.height) < 1, `round dot on a wide surface: ${JSON.stringify(dot)}`);
    // A radius of 0.2 on a 200 px wide surface: 40 px, in both directions.
    assert.ok(Math.abs(dot.height - 80) < 1, `the dot's radius follows the wider scale: ${dot.height}`);

    const stroke = page.locator('#stroke line');
    assert.equal(await stroke.getAttribute('stroke-dasharray'), '200');
    assert.equal(await stroke.getAttribute('stroke-dashoffset'), '100');
    const ring = page.locator('#ring path');
    const quarter = await ring.getAttribute('d');
    await page.getByRole('button', { name: 'More' }).click();
    assert.equal(await stroke.getAttribute('stroke-dashoffset'), '50');
    assert.notEqual(await ring.getAttribute('d'), quarter, 'the ring follows its variable');
    await page.getByRole('button', { name: 'More' }).click();
    assert.equal(await stroke.getAttribute('stroke-dasharray'), null, 'a whole stroke has no dash');
    assert.equal(await stroke.getAttribute('stroke-dashoffset'), null);
    await page.getByRole('button', { name: 'More' }).click();
    assert.ok((await ring.getAttribute('d')).length > 10, 'a full ring still draws');

    const pulse = await page.locator('[data-quorl-loop]').first().evaluate((e) => getComputedStyle(e).animationName);
    assert.equal(pulse, 'rk0', 'the pulse runs on a keyframe animation');
  } finally {
    await context.close();
  }
  return problems;
}

// Pauses the page's clock a little ahead of its own time. The clock runs on in real time while
// the time is read, so on a busy machine the moment can pass first: then it is read again.
async function pauseSoon(page) {
  for (let attempt = 0; ; attempt++) {
    try {
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 100));
      return;
    } catch (error) {
      if (attempt >= 4 || !/to the past/.test(String(error))) throw error;
    }
  }
}

async function checkMotion(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.clock.install();
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    // An installed clock still follows real time; a busy machine would run the tween to its end
    // between two steps, so from here on only the check moves time.
    await pauseSoon(page);
    const phase = page.getByText(/^Phase /);
    const phaseText = () => phase.textContent();
    // The scripted loop stands below the fold: it stops until it is scrolled into view.
    assert.equal(await viewReported(phase), false, 'the scripted loop starts below the fold');
    await page.clock.runFor(500);
    const still = await phaseText();
    await page.clock.runFor(1000);
    assert.equal(await phaseText(), still, 'a loop off screen does not move');
    await phase.scrollIntoViewIfNeeded();
    assert.equal(await viewReported(phase), true, 'the scripted loop is scrolled into view');
    await page.clock.runFor(500);
    assert.notEqual(await phaseText(), still, 'a loop on screen moves');

    // 600 ms on easeInOut: half the time shows half the way; a target sent again every 150 ms
    // keeps the flight going, so it lands at 600 ms and not 600 ms after the last send.
    await page.getByRole('button', { name: 'Add 100' }).click();
    await page.clock.runFor(300);
    const middle = await shownNumber(page);
    assert.ok(middle >= 35 && middle <= 65, `half way: ${middle}`);
    for (let i = 0; i < 3; i++) {
      await page.getByRole('button', { name: 'Send again' }).click();
      await page.clock.runFor(150);
    }
    assert.equal(await shownNumber(page), 100, 'the same target sent again does not restart the tween');

    await page.clock.runFor(2000);
    assert.equal(await page.getByText(/^Ticks /).textContent(), 'Ticks 3', 'the ticker stops when its body gives false');
  } finally {
    await context.close();
  }
  return problems;
}

async function checkReducedMotion(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 900, height: 1400 }, reducedMotion: 'reduce' });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.clock.install();
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    await page.getByRole('button', { name: 'Add 100' }).click();
    assert.equal(await shownNumber(page), 100, 'a tween jumps under reduced motion');
    await page.clock.runFor(1500);
    assert.equal(await page.getByText(/^Phase /).textContent(), 'Phase 0', 'a loop rests at its start');
  } finally {
    await context.close();
  }
  return problems;
}

// The fake example endpoint: records each request and answers when the check says so.
function fakePlay() {
  const requests = [];
  let answer = null;
  const route = (request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      const entry = { body: JSON.parse(body), respond: (status, json) => response.writeHead(status, { 'content-type': 'application/json' }).end(JSON.stringify(json)) };
      requests.push(entry);
      if (answer) answer(entry);
    });
  };
  return { route, requests, answerWith: (fn) => { answer = fn; } };
}

// The text of each coloured run of the live block's code, with its computed colour.
async function codeRuns(page) {
  return page.locator('#_rcode1c > span').evaluateAll((spans) => spans.map((span) => [span.textContent, span.style.color ? getComputedStyle(span).color : null]));
}

function resultOf(word) {
  return `<!doctype html><title>Result</title><p>${word}</p>`;
}

// Presses the live block's run button and answers its request with the status and body.
async function runAnswered(page, play, status, body) {
  const before = play.requests.length;
  play.answerWith((entry) => entry.respond(status, body));
  await page.locator('#_rcode1r').click();
  await until(() => play.requests.length > before, 'the run reaches the example endpoint');
}

// Waits on the check's side, in real time, for at most five seconds.
async function until(done, what) {
  for (let waited = 0; !done(); waited += 10) {
    if (waited > 5000) throw new Error(`timed out: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const kDocument = '<!doctype html><title>Result</title><p>Hello</p><script>parent.postMessage({ quorlPlayHeight: 300 }, "*")</script>';

async function checkCodeBlocks(browser, site) {
  const play = fakePlay();
  const server = await serve(site.dir, { '/_quorl/play': play.route });
  const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.clock.install();
    await page.goto(`${server.origin}/code/`, { waitUntil: 'load' });
    await page.locator('#_rcode0k').click();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'console.log(1)');
    await page.waitForFunction(() => document.getElementById('_rcode0k').textContent === 'Copied');
    await page.clock.runFor(1600);
    assert.equal(await page.locator('#_rcode0k').textContent(), 'Copy', 'the copy label comes back');

    // A run before consent waits; consent without analytics does not start it; consent with
    // analytics starts it once.
    play.answerWith((entry) => entry.respond(200, { state: 'ok', document: kDocument, code: [["Text 'Hello'", '#0451a5']] }));
    await page.locator('#_rcode1r').click();
    await page.locator('#_rcode1n').waitFor({ state: 'visible' });
    assert.match(await page.locator('#_rcode1n').textContent(), /consent/);
    assert.equal(play.requests.length, 0, 'nothing is sent without consent');
    const startedWithoutAnalytics = await page.evaluate(() => {
      document.dispatchEvent(new CustomEvent('quorl:consent', { detail: { analytics: false } }));
      return document.getElementById('_rcode1r').disabled;
    });
    assert.equal(startedWithoutAnalytics, false, 'consent without analytics does not start the run');
    await page.evaluate(() => {
      window.quorl = Object.assign(window.quorl || {}, { consent: { analytics: true } });
      document.dispatchEvent(new CustomEvent('quorl:consent', { detail: { analytics: true } }));
    });
    await page.locator('#_rcode1f').waitFor({ state: 'visible' });
    assert.equal(play.requests.length, 1, 'consent starts the waiting run once');
    assert.equal(play.requests[0].body.source, "Text 'Hello'");
    assert.equal(play.requests[0].body.consent, true);
    assert.equal(await page.locator('#_rcode1f').getAttribute('sandbox'), 'allow-scripts');
    assert.match(await page.locator('#_rcode1f').getAttribute('srcdoc'), /<p>Hello<\/p>/);
    await page.waitForFunction(() => document.getElementById('_rcode1f').style.height === '300px');

    assert.deepEqual(await codeRuns(page), [["Text 'Hello'", 'rgb(4, 81, 165)']], 'the answer recolours the code');

    // A height message from anywhere but the frame is ignored.
    await page.evaluate(() => window.postMessage({ quorlPlayHeight: 500 }, '*'));
    await page.clock.runFor(100);
    assert.equal(await page.locator('#_rcode1f').evaluate((e) => e.style.height), '300px');

    // Runs that do not add up to the text sent leave the code as it was.
    await runAnswered(page, play, 200, { state: 'ok', document: resultOf('Short'), code: [['Text', '#ff0000']] });
    await page.waitForFunction(() => document.getElementById('_rcode1f').srcdoc.includes('Short'));
    assert.deepEqual(await codeRuns(page), [["Text 'Hello'", 'rgb(4, 81, 165)']], 'runs short of the text change nothing');

    // The reader edits the example in place; an edit made while its run is under way keeps the
    // answer's colours off the new text. The copy button copies what the editor holds.
    await page.locator('#_rcode1p').click();
    const editor = page.locator('#_rcode1t');
    await editor.waitFor({ state: 'visible' });
    assert.equal(await editor.inputValue(), "Text 'Hello'");
    await editor.fill("Text 'Bye'");
    let pending = null;
    play.answerWith((entry) => { pending = entry; });
    await page.locator('#_rcode1r').click();
    await page.waitForFunction(() => document.getElementById('_rcode1r').disabled);
    await editor.fill("Text 'Bye!'");
    await until(() => pending, 'the edited run reaches the example endpoint');
    assert.equal(pending.body.source, "Text 'Bye'", 'the run sends what the editor held');
    pending.respond(200, { state: 'ok', document: resultOf('Bye'), code: [["Text 'Bye'", '#00aa00']] });
    await page.waitForFunction(() => document.getElementById('_rcode1f').srcdoc.includes('Bye'));
    assert.equal(await editor.isVisible(), true, 'the editor stays open over an edit made during the run');
    assert.equal(await editor.inputValue(), "Text 'Bye!'");
    await page.locator('#_rcode1k').click();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "Text 'Bye!'");

    // Runs that add up to the unchanged text repaint the code and close the editor.
    await runAnswered(page, play, 200, { state: 'ok', document: resultOf('Again'), code: [['Text ', '#111111'], ["'Bye!'", '#00aa00']] });
    await page.waitForFunction(() => document.getElementById('_rcode1f').srcdoc.includes('Again'));
    assert.deepEqual(await codeRuns(page), [['Text ', 'rgb(17, 17, 17)'], ["'Bye!'", 'rgb(0, 170, 0)']]);
    assert.equal(await editor.isVisible(), false);
    assert.equal(await page.locator('#_rcode1p').isVisible(), true);

    // Refusals and failures become notes in the page's words.
    const kRefusals = [
      [429, {}, /Too many runs/],
      [503, {}, /server is busy/],
      [413, {}, /too long to run/],
      [400, { code: 'too_long' }, /too long to run/],
      [400, { code: 'other' }, /Could not run/],
      [500, {}, /Could not run/],
      [200, { state: 'tooWide' }, /too many elements/],
      [200, { state: 'consentRequired' }, /needs your consent/],
      [200, { state: 'somethingNew' }, /Could not run/],
    ];
    for (const [status, body, note] of kRefusals) {
      await runAnswered(page, play, status, body);
      await page.waitForFunction(() => !document.getElementById('_rcode1r').disabled);
      await page.locator('#_rcode1n').waitFor({ state: 'visible' });
      assert.match(await page.locator('#_rcode1n').textContent(), note, `status ${status} ${JSON.stringify(body)}`);
    }

    // An answer after 30 seconds is ignored: the note says the run failed and stays so.
    let late = null;
    play.answerWith((entry) => { late = entry; });
    await page.locator('#_rcode1r').click();
    await page.waitForFunction(() => document.getElementById('_rcode1r').disabled);
    await page.clock.runFor(30001);
    await page.locator('#_rcode1n').waitFor({ state: 'visible' });
    assert.match(await page.locator('#_rcode1n').textContent(), /Could not run/);
    if (late) late.respond(200, { state: 'tooWide' });
    await page.clock.runFor(500);
    assert.match(await page.locator('#_rcode1n').textContent(), /Could not run/, 'the late answer changes nothing');
    assert.equal(await page.locator('#_rcode1r').isDisabled(), false);
  } finally {
    await context.close();
    await server.close();
  }
  // An aborted request is the page's own doing, not a fault.
  return problems.filter((problem) => !problem.includes('/_quorl/play'));
}

async function checkSite(browser, site) {
  const server = await serve(site.dir);
  let problems = [];
  try {
    problems = problems.concat(await checkPaint(browser, server.origin));
    problems = problems.concat(await checkMotion(browser, server.origin));
    problems = problems.concat(await checkReducedMotion(browser, server.origin));
  } finally {
    await server.close();
  }
  return problems.concat(await checkCodeBlocks(browser, site));
}

checkOneSite(process.argv.slice(2), 'motion', checkSite, 'the motion page works in Chromium').catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
