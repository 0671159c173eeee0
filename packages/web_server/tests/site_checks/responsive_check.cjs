// Drives the responsive fixture site in Debian's Chromium through playwright-core and checks what
// CSS carries without the page script: with JavaScript switched off, at 599, 600 and 1240 px, the
// size-class switcher shows the case of its band, the Flex turns from a column into a row and
// widens its gap, and the container query inside the LayoutBuilder follows the box's width. With
// JavaScript on, a click that changes a published variable changes the style it drives while the
// page script holds no style effect for it, and the LayoutBuilder reports its box's width again
// after the window is resized.
//
//   node responsive_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const assert = require('node:assert/strict');
const { checkOneSite, watchProblems } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

const kBands = [
  { width: 599, shown: 'Compact layout', direction: 'column', gap: '8px', narrow: 100 },
  { width: 600, shown: 'Medium layout', direction: 'row', gap: '8px', narrow: 300 },
  { width: 1240, shown: 'Expanded layout', direction: 'row', gap: '24px', narrow: 300 },
];
const kCases = ['Compact layout', 'Medium layout', 'Expanded layout'];

async function checkWithoutScript(browser, origin) {
  for (const band of kBands) {
    const context = await browser.newContext({ viewport: { width: band.width, height: 800 }, javaScriptEnabled: false });
    const page = await context.newPage();
    try {
      await page.goto(`${origin}/`, { waitUntil: 'load' });
      await page.getByText('Responsive', { exact: true }).waitFor();
      for (const text of kCases) {
        const visible = await page.getByText(text, { exact: true }).isVisible();
        assert.equal(visible, text === band.shown, `${text} at ${band.width} px`);
      }
      const flex = await page.locator('#bands').evaluate((e) => {
        const style = getComputedStyle(e);
        return { direction: style.flexDirection, gap: style.columnGap };
      });
      assert.equal(flex.direction, band.direction, `Flex direction at ${band.width} px`);
      assert.equal(flex.gap, band.gap, `Flex gap at ${band.width} px`);
      const narrow = await page.locator('#narrow').evaluate((e) => e.getBoundingClientRect().width);
      assert.equal(Math.round(narrow), band.narrow, `container-query box at ${band.width} px`);
    } finally {
      await context.close();
    }
  }
}

async function checkContainerResize(browser, origin) {
  // The container query follows the LayoutBuilder's own box, not the window: narrowing the box
  // inside a wide window switches the rule.
  const context = await browser.newContext({ viewport: { width: 1240, height: 800 }, javaScriptEnabled: false });
  const page = await context.newPage();
  try {
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    const narrow = page.locator('#narrow');
    assert.equal(Math.round(await narrow.evaluate((e) => e.getBoundingClientRect().width)), 300);
    await page.locator('[data-quorl-size]').evaluate((box) => { box.style.width = '500px'; });
    assert.equal(Math.round(await narrow.evaluate((e) => e.getBoundingClientRect().width)), 100);
  } finally {
    await context.close();
  }
}

async function checkWithScript(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    const grower = page.locator('#grower');
    const width = () => grower.evaluate((e) => Math.round(e.getBoundingClientRect().width));
    assert.equal(await width(), 40);
    await page.getByRole('button', { name: 'Grow' }).click();
    await page.getByRole('button', { name: 'Grow' }).click();
    assert.equal(await width(), 60, 'the published variable drives the width');
    const script = await page.evaluate(() => [...document.scripts].map((s) => s.textContent).join('\n'));
    assert.ok(!/setProperty\(['"]width['"]/.test(script), 'the page script sets no width itself');

    // The size client reports the box's width, and again after the window shrinks.
    const label = page.getByText(/^Box width /);
    const reported = async () => Math.round(Number((await label.textContent()).replace('Box width ', '')));
    const boxWidth = () => page.locator('[data-quorl-size]').evaluate((e) => Math.round(e.getBoundingClientRect().width));
    const settled = () => page.waitForFunction(() => {
      const box = document.querySelector('[data-quorl-size]').getBoundingClientRect().width;
      const shown = [...document.querySelectorAll('main *')].find((e) => e.children.length === 0 && e.textContent.startsWith('Box width '));
      return shown && Math.round(Number(shown.textContent.slice('Box width '.length))) === Math.round(box);
    });
    await settled();
    const wide = await boxWidth();
    assert.equal(await reported(), wide);
    await page.setViewportSize({ width: 700, height: 800 });
    await settled();
    const narrow = await boxWidth();
    assert.equal(await reported(), narrow);
    assert.ok(narrow < wide && narrow <= 700, `the box follows the narrower window: ${wide} -> ${narrow}`);
  } finally {
    await context.close();
  }
  return problems;
}

async function checkResponsive(browser, site) {
  const server = await serve(site.dir);
  try {
    await checkWithoutScript(browser, server.origin);
    await checkContainerResize(browser, server.origin);
    return await checkWithScript(browser, server.origin);
  } finally {
    await server.close();
  }
}

checkOneSite(process.argv.slice(2), 'responsive', checkResponsive, 'the responsive page works in Chromium').catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
