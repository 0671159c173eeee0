// Drives the counter fixture site in Debian's Chromium through playwright-core and checks that its
// page script works: a click changes the text, a stored variable survives a reload, a bound link
// follows its variable (an outside address opens in a new tab, a script address is blanked), a
// hostile text stays text, typing and a checkbox write their variables, a copy button fills the
// clipboard and shows its toast, the theme switch stores its choice, a busy panel ignores the
// pointer, dialogs open over each other and close by button, Escape and backdrop, elements with
// anchor keys keep their handlers and bindings, and a page whose only script is its action table
// runs the actions its buttons name.
//
//   node script_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { checkOneSite, watchProblems } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

// The bytes of the page script the compiler wrote into a built page (the inline script that
// holds the page's state), raw and gzipped; 0 when the page has none.
function pageScriptBytes(file) {
  const html = fs.readFileSync(file, 'utf8');
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1])
    .filter((text) => text.includes('const state = new Proxy('));
  const text = scripts.join('');
  return { raw: Buffer.byteLength(text), gzipped: text ? zlib.gzipSync(text, { level: 9 }).length : 0 };
}

function reportScriptBytes(site) {
  for (const [name, file] of [['counter', path.join(site.dir, 'index.html')],
    ['counter actions', path.join(site.dir, 'actions', 'index.html')],
    ['plain (static)', path.join(path.dirname(site.dir), 'plain', 'index.html')]]) {
    const { raw, gzipped } = pageScriptBytes(file);
    console.log(`page script of ${name}: ${raw} bytes, ${gzipped} gzipped`);
  }
}

async function checkCounter(browser, site) {
  reportScriptBytes(site);
  const server = await serve(site.dir);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    const started = Date.now();
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    console.log(`page loaded with its first effects run: ${Date.now() - started} ms`);
    const text = (pattern) => page.getByText(pattern, { exact: true });
    await text('Count: 0').waitFor();
    await text('Visits: 0').waitFor();
    const add = page.getByRole('button', { name: 'Add' });
    await add.click();
    await add.click();
    await text('Count: 2').waitFor();
    await text('Visits: 2').waitFor();

    // The stored count comes back after a reload; the plain one starts again.
    await page.reload({ waitUntil: 'load' });
    await text('Count: 0').waitFor();
    await text('Visits: 2').waitFor();

    const link = page.getByText('Link', { exact: true }).locator('xpath=ancestor-or-self::a[1]');
    assert.equal(await link.getAttribute('href'), '/start');
    assert.equal(await link.getAttribute('target'), null);
    await page.getByRole('button', { name: 'Outside' }).click();
    assert.equal(await link.getAttribute('href'), 'https://example.com/');
    assert.equal(await link.getAttribute('target'), '_blank');
    assert.equal(await link.getAttribute('rel'), 'noopener noreferrer');
    await page.getByRole('button', { name: 'Script' }).click();
    assert.equal(await link.getAttribute('href'), 'about:blank');
    await page.getByRole('button', { name: 'Inside' }).click();
    assert.equal(await link.getAttribute('href'), '/start');
    assert.equal(await link.getAttribute('target'), null);
    // A text with markup and quotes is shown as text.
    await text('</script><b>x</b> \' " \\').waitFor();
    assert.equal(await page.locator('main b').count(), 0);

    // The copy button writes the clipboard and shows its toast.
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
    await page.getByRole('button', { name: 'Copy' }).click();
    await page.locator('#_rtoast', { hasText: 'Copied' }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'Count is 0');

    // Typing writes the bound variable and its field counter; the checkbox and its variable follow
    // each other both ways.
    const field = page.locator('input.rfield');
    await field.fill('Ada');
    await text('Hello, Ada').waitFor();
    await page.getByText('3/20', { exact: true }).waitFor();
    const box = page.getByRole('checkbox', { name: 'Agree' });
    assert.equal(await box.isChecked(), false);
    await box.click();
    await text('agreed').waitFor();
    await page.getByRole('button', { name: 'Flip' }).click();
    await text('not agreed').waitFor();
    assert.equal(await box.isChecked(), false);

    // The theme switch stores the visitor's choice and stamps it on the document.
    const theme = () => page.evaluate(() => [document.documentElement.getAttribute('data-theme'),
      localStorage.getItem('quorl-theme')]);
    await page.getByRole('button', { name: 'Theme' }).click();
    assert.deepEqual(await theme(), ['dark', 'dark']);
    await page.getByRole('button', { name: 'Theme' }).click();
    assert.deepEqual(await theme(), ['light', 'light']);

    // The busy panel stops taking the pointer and takes it again.
    const panel = link.locator('xpath=..');
    const pointer = () => panel.evaluate((e) => getComputedStyle(e).pointerEvents);
    assert.equal(await pointer(), 'auto');
    await page.getByRole('button', { name: 'Busy' }).click();
    assert.equal(await pointer(), 'none');
    await page.getByRole('button', { name: 'Busy' }).click();
    assert.equal(await pointer(), 'auto');

    // A dialog gives the focus to its first button; a second one opens over it and closing shuts
    // only the later one; Escape and a click on the backdrop close the one left.
    const confirm = page.locator('[data-quorl-dialog="confirm"]');
    const details = page.locator('[data-quorl-dialog="details"]');
    assert.equal(await confirm.isVisible(), false);
    await page.getByRole('button', { name: 'Ask' }).click();
    await confirm.waitFor({ state: 'visible' });
    assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), 'More');
    await page.getByRole('button', { name: 'More' }).click();
    await details.waitFor({ state: 'visible' });
    assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), 'Done');
    await page.getByRole('button', { name: 'Done' }).click();
    await details.waitFor({ state: 'hidden' });
    assert.equal(await confirm.isVisible(), true);
    await page.keyboard.press('Escape');
    await confirm.waitFor({ state: 'hidden' });
    await page.getByRole('button', { name: 'Ask' }).click();
    await confirm.waitFor({ state: 'visible' });
    await page.getByRole('button', { name: 'Close' }).click();
    await confirm.waitFor({ state: 'hidden' });
    await page.getByRole('button', { name: 'Ask' }).click();
    await confirm.waitFor({ state: 'visible' });
    await page.mouse.click(5, 5);
    await confirm.waitFor({ state: 'hidden' });
    assert.equal(new URL(page.url()).pathname, '/');

    // With no dialog open, Escape goes back in the history.
    await page.goto(`${server.origin}/start/`, { waitUntil: 'load' });
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    await text('Count: 0').waitFor();
    await page.keyboard.press('Escape');
    await page.waitForURL((url) => url.pathname.startsWith('/start'));

    // Elements with anchor keys carry the author's ids; the script still reaches them: the keyed
    // button's tap changes the keyed text.
    await page.goto(`${server.origin}/keyed/`, { waitUntil: 'load' });
    assert.equal(await page.locator('#tap').count(), 1);
    await text('Taps: 0').waitFor();
    await page.getByRole('button', { name: 'Tap' }).click();
    await page.getByRole('button', { name: 'Tap' }).click();
    await page.locator('#taps', { hasText: 'Taps: 2' }).waitFor();

    // A page whose only script is its action table: the buttons run the actions they name.
    await page.goto(`${server.origin}/actions/`, { waitUntil: 'load' });
    await page.getByRole('button', { name: 'Dark' }).click();
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), 'dark');
    await page.getByRole('button', { name: 'Go' }).click();
    await page.waitForURL((url) => url.pathname.startsWith('/start'));
  } finally {
    await context.close();
    await server.close();
  }
  return problems;
}

checkOneSite(process.argv.slice(2), 'counter', checkCounter, 'the counter page works in Chromium').catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
