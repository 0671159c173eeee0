// Drives a page that carries the sensors' marks and the compiled page script in Debian's
// Chromium and checks what the script publishes: hover, focus inside a group, the pointer's
// offset from a box's centre, the scroll data of whichever scroller moved last, an in-view
// element taller than the viewport (watched once), and two videos of which only one plays, the
// first paused while its switcher case is faded out. The videos are a short WebM that Chromium
// records itself from a canvas.
//
//   node sensors_browser.cjs PAGE.html
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { tool, chromiumLaunchOptions } = require(path.join(__dirname, '..', '..', '..', 'web_server',
  'tests', 'site_checks', 'site_pages.cjs'));

// The value of a page variable by name, from the state the page exposes.
function variable(page, name) {
  return page.evaluate((n) => window.__quorlState[window.__quorlVars[n]], name);
}

async function until(page, name, expected) {
  await page.waitForFunction(([n, v]) => window.__quorlState[window.__quorlVars[n]] === v, [name, expected]);
}

async function recordWebm(page) {
  return page.evaluate(async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 36;
    const g = canvas.getContext('2d');
    const recorder = new MediaRecorder(canvas.captureStream(25), { mimeType: 'video/webm;codecs=vp8' });
    const chunks = [];
    recorder.ondataavailable = (e) => chunks.push(e.data);
    let frame = 0;
    const paint = setInterval(() => { g.fillStyle = frame++ % 2 ? '#c00' : '#00c'; g.fillRect(0, 0, 64, 36); }, 40);
    recorder.start();
    await new Promise((resolve) => setTimeout(resolve, 1200));
    const stopped = new Promise((resolve) => { recorder.onstop = resolve; });
    recorder.stop();
    await stopped;
    clearInterval(paint);
    return URL.createObjectURL(new Blob(chunks, { type: 'video/webm' }));
  });
}

async function checkSensors(page) {
  // Hover.
  assert.equal(await variable(page, 'hovered'), false);
  await page.hover('#hov');
  await until(page, 'hovered', true);
  await page.mouse.move(700, 500);
  await until(page, 'hovered', false);

  // Focus stays inside the group while it moves from field to field.
  await page.focus('#f1');
  await until(page, 'focused', true);
  // What the variable holds when the second field takes the focus, before the group hears it:
  // leaving the first field for the second must not have reported false.
  await page.evaluate(() => {
    document.addEventListener('focusin', () => { window.__focusedOnArrival = window.__quorlState[window.__quorlVars.focused]; }, true);
  });
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'f2');
  assert.equal(await page.evaluate(() => window.__focusedOnArrival), true);
  assert.equal(await variable(page, 'focused'), true);
  await page.focus('#outside');
  await until(page, 'focused', false);

  // The pointer box is 200 px wide at x 300: its right edge is 100 px from the centre.
  await page.mouse.move(499, 50);
  await page.waitForFunction(() => window.__quorlState[window.__quorlVars.px] === 99);
  assert.equal(await variable(page, 'py'), 0);
  await page.mouse.move(700, 500);
  await until(page, 'px', 0);
  assert.equal(await variable(page, 'py'), 0);

  // Scroll data follows whichever scroller moved last.
  assert.equal(await variable(page, 'progress'), 0);
  await page.evaluate(() => window.scrollTo(0, 1000));
  await until(page, 'offset', 1000);
  const windowProgress = await page.evaluate(() => 1000 / (document.documentElement.scrollHeight - innerHeight));
  assert.ok(Math.abs((await variable(page, 'progress')) - windowProgress) < 1e-9);
  await page.evaluate(() => { document.getElementById('scroller').scrollTop = 450; });
  await until(page, 'offset', 450);
  assert.equal(await variable(page, 'progress'), 0.5);
  await page.evaluate(() => window.scrollTo(0, 1200));
  await until(page, 'offset', 1200);

  // The tall element (twice the viewport) counts as visible past 45 % (90 % of the viewport),
  // below its threshold of 0.5, and stays visible once seen.
  const scrollToShow = (fraction) => page.evaluate((f) => {
    const tall = document.getElementById('tall');
    const top = tall.getBoundingClientRect().top + window.scrollY;
    window.scrollTo(0, top - innerHeight + f * tall.offsetHeight);
  }, fraction);
  await scrollToShow(0.25);
  await page.waitForFunction(() => Math.abs(window.__quorlState[window.__quorlVars.amount] - 0.25) < 0.01);
  assert.equal(await variable(page, 'seen'), false);
  await scrollToShow(0.475);
  await until(page, 'seen', true);
  const amount = await variable(page, 'amount');
  assert.ok(amount > 0.45 && amount < 0.5, `amount ${amount}`);
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.waitForTimeout(300);
  assert.equal(await variable(page, 'seen'), true);
  assert.equal(await variable(page, 'amount'), amount);
}

async function checkVideos(page) {
  const source = await recordWebm(page);
  await page.evaluate((src) => { for (const id of ['va', 'vb']) document.getElementById(id).src = src; }, source);
  // The first video plays by itself; starting the second pauses it.
  await until(page, 'statusA', 'playing');
  await page.evaluate(() => window.__quorlState[window.__quorlVars.playB]());
  await until(page, 'statusB', 'playing');
  await until(page, 'statusA', 'paused');
  assert.equal(await page.evaluate(() => document.getElementById('va').paused), true);
  await page.waitForFunction(() => window.__quorlState[window.__quorlVars.posB] > 0);
  // The ready slot shows while it plays.
  assert.deepEqual(await page.evaluate(() => ['r90', 'r91', 'r92'].map((id) => document.getElementById(id).style.display)),
    ['', 'none', 'none']);

  // A video whose switcher case fades out pauses, and plays again when shown (it autoplays).
  await page.evaluate(() => window.__quorlState[window.__quorlVars.playA]());
  await until(page, 'statusA', 'playing');
  await until(page, 'statusB', 'paused');
  await page.evaluate(() => { document.getElementById('caseA').style.opacity = '0'; });
  await until(page, 'statusA', 'paused');
  await page.evaluate(() => { document.getElementById('caseA').style.opacity = '1'; });
  await until(page, 'statusA', 'playing');
  await page.evaluate(() => window.__quorlState[window.__quorlVars.pauseA]());
  await until(page, 'statusA', 'paused');
}

async function main() {
  const pageFile = process.argv[2];
  if (!pageFile) throw new Error('usage: node sensors_browser.cjs PAGE.html');
  const { chromium } = tool('playwright-core');
  const launch = chromiumLaunchOptions();
  launch.args = [...launch.args, '--autoplay-policy=no-user-gesture-required'];
  const browser = await chromium.launch(launch);
  const problems = [];
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    page.setDefaultTimeout(8000);
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
    await checkSensors(page);
    await checkVideos(page);
  } finally {
    await browser.close();
  }
  if (problems.length > 0) throw new Error(problems.join('\n'));
  console.log('the sensors report what Chromium sees');
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
