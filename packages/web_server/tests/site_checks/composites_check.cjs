// Drives the composites fixture site in Debian's Chromium through playwright-core and checks the
// page frames and composites in the browser: a pinned sliver bar stays put while its scroll view
// scrolls (vertically, and along a horizontal scroll view), the floating button sits 20 px from
// the right and 76 px from the bottom, a navigation bar runs its callback with the destination's
// index, a client-rendered list adds, changes and removes rows while an unchanged row keeps its
// element, row clicks reach their action with the row's index, a hostile row title stays text and
// loads nothing, and a bound popover opens and closes. axe-core runs over the composites page and
// fails on missing button names, missing labels and duplicate ids; other findings are listed.
//
//   node composites_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { checkOneSite, toolPath, watchProblems } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

const kGatingAxeRules = ['button-name', 'label', 'duplicate-id'];

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) <= 1, `${what}: ${actual} px, expected ${expected} px`);
}

async function rectOf(locator) {
  return locator.evaluate((e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
}

// The box that scrolls an element: its nearest scrolling ancestor, else the document.
async function scrollerOf(locator, axis) {
  return locator.evaluateHandle((e, horizontal) => {
    for (let node = e.parentElement; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      const overflow = horizontal ? style.overflowX : style.overflowY;
      const room = horizontal ? node.scrollWidth > node.clientWidth : node.scrollHeight > node.clientHeight;
      if ((overflow === 'auto' || overflow === 'scroll') && room) return node;
    }
    return document.scrollingElement;
  }, axis === 'x');
}

async function checkFrame(page, origin) {
  await page.goto(`${origin}/pinned/`, { waitUntil: 'load' });
  const bar = page.getByText('Pinned bar', { exact: true });
  await bar.waitFor();
  const barBox = bar.locator('xpath=..');
  const before = await rectOf(barBox);
  const line = page.getByText('Line 5', { exact: true });
  const lineBefore = await rectOf(line);
  const scroller = await scrollerOf(line, 'y');
  await scroller.evaluate((s) => { s.scrollTop = 400; });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const after = await rectOf(barBox);
  const lineAfter = await rectOf(line);
  assert.ok(lineBefore.top - lineAfter.top > 100, `the content scrolled (${lineBefore.top} -> ${lineAfter.top})`);
  near(after.top, before.top, 'the pinned bar stays put');

  await page.goto(`${origin}/`, { waitUntil: 'load' });
  const fab = page.getByRole('button', { name: 'Add one' });
  const viewport = page.viewportSize();
  const fabBox = await rectOf(fab);
  near(viewport.width - fabBox.right, 20, 'floating button from the right');
  near(viewport.height - fabBox.bottom, 76, 'floating button from the bottom');
  await fab.click();
  await page.getByText('Added 1', { exact: true }).waitFor();

  await page.getByRole('button', { name: 'Profile' }).click();
  await page.getByText('Tab 2', { exact: true }).waitFor();
  await page.getByRole('button', { name: 'Search' }).click();
  await page.getByText('Tab 1', { exact: true }).waitFor();
}

async function checkSideways(page, origin) {
  await page.goto(`${origin}/sideways/`, { waitUntil: 'load' });
  const bar = page.getByText('Side bar', { exact: true }).locator('xpath=..');
  await bar.waitFor();
  const cell = page.getByText('Cell 3', { exact: true });
  const before = await rectOf(bar);
  const cellBefore = await rectOf(cell);
  const scroller = await scrollerOf(cell, 'x');
  await scroller.evaluate((s) => { s.scrollLeft = 600; });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const cellAfter = await rectOf(cell);
  assert.ok(cellBefore.left - cellAfter.left > 100, `the cells scrolled sideways (${cellBefore.left} -> ${cellAfter.left})`);
  near((await rectOf(bar)).left, before.left, 'the pinned bar stays at the left edge');
}

async function rowTitles(page) {
  return page.locator('[data-quorl-list] > li').evaluateAll((rows) => rows.map((row) => row.textContent));
}

async function checkClientList(page, origin) {
  const requested = [];
  page.on('request', (request) => requested.push(new URL(request.url()).pathname));
  await page.goto(`${origin}/lists/`, { waitUntil: 'load' });
  await page.getByText('Client list', { exact: true }).waitFor();
  assert.deepEqual(await rowTitles(page), ['Alpha', 'Beta', 'Gamma']);

  // Each row keeps a mark on its element; only a changed row gets a new one.
  const mark = () => page.locator('[data-quorl-list] > li').evaluateAll((rows) => rows.forEach((row, i) => { row.__mark = `row${i}`; }));
  const marks = () => page.locator('[data-quorl-list] > li').evaluateAll((rows) => rows.map((row) => row.__mark || null));
  await mark();
  await page.getByRole('button', { name: 'Add row' }).click();
  assert.deepEqual(await rowTitles(page), ['Alpha', 'Beta', 'Gamma', 'Delta']);
  assert.deepEqual(await marks(), ['row0', 'row1', 'row2', null]);
  await mark();
  await page.getByRole('button', { name: 'Change row' }).click();
  assert.deepEqual(await rowTitles(page), ['Alpha', 'Beta two', 'Gamma']);
  assert.deepEqual(await marks(), ['row0', null, 'row2']);
  await page.getByRole('button', { name: 'Remove row' }).click();
  assert.deepEqual(await rowTitles(page), ['Alpha', 'Beta']);
  assert.deepEqual(await marks(), ['row0', null]);

  // A click on a row reaches its action with the row's index.
  await page.getByText('Beta', { exact: true }).click();
  await page.getByText('Picked 1', { exact: true }).waitFor();
  await page.getByText('Alpha', { exact: true }).click();
  await page.getByText('Picked 0', { exact: true }).waitFor();

  // A title that looks like markup is shown as text and loads nothing.
  await page.getByRole('button', { name: 'Hostile row' }).click();
  await page.getByText('<img src=x onerror=window.__quorlPwned=1>', { exact: true }).waitFor();
  await page.waitForTimeout(200);
  assert.equal(await page.locator('[data-quorl-list] img').count(), 0);
  assert.equal(await page.evaluate(() => window.__quorlPwned), undefined);
  assert.ok(!requested.some((address) => address.endsWith('/x')), `requests: ${requested.join(', ')}`);
}

async function checkParts(page, origin) {
  await page.goto(`${origin}/parts/`, { waitUntil: 'load' });
  await page.getByText('Parts', { exact: true }).waitFor();
  const panel = page.getByText('Popover panel', { exact: true });
  assert.equal(await panel.isVisible(), false, 'the popover starts closed');
  await page.getByRole('button', { name: 'Menu' }).click();
  await panel.waitFor({ state: 'visible' });
  // A press outside the popover dismisses it.
  await page.getByText('Parts', { exact: true }).click();
  await panel.waitFor({ state: 'hidden' });
  await page.getByRole('button', { name: 'Menu' }).click();
  await panel.waitFor({ state: 'visible' });
  await page.getByRole('button', { name: 'Menu' }).click();
  await panel.waitFor({ state: 'hidden' });

  await page.evaluate(fs.readFileSync(toolPath('axe-core/axe.min.js'), 'utf8'));
  const violations = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] })
    .then((result) => result.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }))));
  for (const violation of violations) {
    if (!kGatingAxeRules.includes(violation.id)) console.log(`axe-core (listed): ${violation.impact} ${violation.id} on ${violation.nodes.join(', ')}`);
  }
  const gating = violations.filter((violation) => kGatingAxeRules.includes(violation.id));
  assert.deepEqual(gating, [], 'axe-core finds no missing button names or labels and no duplicate ids');
}

async function checkComposites(browser, site) {
  const server = await serve(site.dir);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await checkFrame(page, server.origin);
    await checkSideways(page, server.origin);
    await checkClientList(page, server.origin);
    await checkParts(page, server.origin);
  } finally {
    await context.close();
    await server.close();
  }
  return problems;
}

checkOneSite(process.argv.slice(2), 'composites', checkComposites, 'the composites pages work in Chromium').catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
