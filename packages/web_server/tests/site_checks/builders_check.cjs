// Drives the builders fixture site in Debian's Chromium through playwright-core and checks what
// the web builders promise in the browser: an isolated embed is a sandboxed frame, a gated embed
// loads only once its consent category is granted, a bound Visibility and Slider follow their
// variables, Enter in a field whose action is "next" moves to the following field, a colour filter
// tints its own child only, and buttons and fields keep their boxes at phone and desktop widths.
//
//   node builders_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const assert = require('node:assert/strict');
const { checkOneSite, watchProblems } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

async function checkBehaviour(page) {
  const text = (pattern) => page.getByText(pattern, { exact: true });
  await text('Builders').waitFor();

  // The isolated embed is a sandboxed frame that may run scripts but not as the page's origin.
  const isolated = page.locator('iframe[title="Isolated card"]');
  const sandbox = await isolated.getAttribute('sandbox');
  assert.ok(sandbox.split(' ').includes('allow-scripts'), `sandbox: ${sandbox}`);
  assert.ok(!sandbox.split(' ').includes('allow-same-origin'), `sandbox: ${sandbox}`);
  await page.frameLocator('iframe[title="Isolated card"]').locator('#embedded').waitFor();

  // The gated embed stays empty until its category is granted.
  const gated = page.locator('[data-consent="marketing"]');
  await page.waitForTimeout(300);
  assert.equal(await gated.locator('#embedded').count(), 0, 'the gated embed loaded before consent');
  await page.evaluate(() => R$embed.grant('marketing'));
  await gated.locator('#embedded').waitFor();

  // A bound Visibility hides and shows its child.
  const shown = text('Now you see me');
  assert.ok(await shown.isVisible());
  await page.getByRole('button', { name: 'Toggle' }).click();
  await shown.waitFor({ state: 'hidden' });
  await page.getByRole('button', { name: 'Toggle' }).click();
  await shown.waitFor({ state: 'visible' });

  // The slider's knob follows its variable through --rctl-val.
  const slider = page.getByRole('slider');
  const value = () => slider.evaluate((input) => [input.value,
    getComputedStyle(input.closest('[style*="--rctl-val"]') || input).getPropertyValue('--rctl-val').trim()]);
  assert.deepEqual(await value(), ['20', '20']);
  await page.getByRole('button', { name: 'Eighty' }).click();
  assert.deepEqual(await value(), ['80', '80']);

  // Enter in the first field moves the focus to the second; in the second it leaves the field.
  // Each field is named by its floating label.
  const first = page.getByRole('textbox', { name: 'First' });
  const second = page.getByRole('textbox', { name: 'Second' });
  assert.equal(await first.getAttribute('enterkeyhint'), 'next');
  await first.focus();
  await first.press('Enter');
  assert.equal(await second.evaluate((input) => input === document.activeElement), true);
  await second.press('Enter');
  assert.equal(await second.evaluate((input) => input === document.activeElement), false);
}

// The colour of the page's pixel at (x, y), from a screenshot of that one pixel.
async function pixelAt(page, x, y) {
  const shot = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, shot.toString('base64'));
}

async function checkTint(page) {
  // The white box under a red multiply filter turns red; the blue box beside it stays blue.
  const row = await page.evaluate(() => {
    const blue = [...document.querySelectorAll('main *')].find((e) => getComputedStyle(e).backgroundColor === 'rgb(0, 0, 255)');
    const rect = blue.getBoundingClientRect();
    return { x: rect.x, y: rect.y, width: rect.width, height: rect.height };
  });
  const tinted = await pixelAt(page, Math.round(row.x - 20), Math.round(row.y + row.height / 2));
  const beside = await pixelAt(page, Math.round(row.x + row.width / 2), Math.round(row.y + row.height / 2));
  assert.deepEqual(beside, [0, 0, 255], 'the box beside the filter keeps its colour');
  assert.ok(tinted[0] > 200 && tinted[1] < 40 && tinted[2] < 40, `the filtered box is red: ${tinted}`);
}

async function boxesAt(browser, origin, width) {
  const context = await browser.newContext({ viewport: { width, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    await page.getByText('Builders', { exact: true }).waitFor();
    const rect = (locator) => locator.evaluate((e) => {
      const r = e.getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    const button = async (name) => ({
      ...(await rect(page.getByRole('button', { name }))),
      label: await rect(page.getByRole('button', { name }).getByText(name, { exact: true })),
    });
    return {
      main: await rect(page.locator('main')),
      elevated: await button('Toggle'),
      filled: await button('Reset'),
      fab: await rect(page.getByRole('button', { name: 'Half' })),
      miniFab: await rect(page.getByRole('button', { name: 'Tenth' })),
      field: await rect(page.getByRole('textbox', { name: 'First' }).locator('xpath=ancestor::*[contains(@class, "rfield-box")][1]')),
    };
  } finally {
    await context.close();
  }
}

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) <= 1, `${what}: ${actual} px, expected ${expected} px`);
}

async function checkBoxes(browser, origin) {
  for (const width of [390, 1280]) {
    const boxes = await boxesAt(browser, origin, width);
    // A text button is its label with 8 px above and below and 16 px on each side; a floating
    // action button is 56 px square, 40 px when mini; a text field's box is 56 px high and as wide
    // as the column.
    for (const [name, box] of [['ElevatedButton', boxes.elevated], ['FilledButton', boxes.filled]]) {
      near(box.height, box.label.height + 16, `${name} height at ${width}`);
      near(box.width, box.label.width + 32, `${name} width at ${width}`);
    }
    near(boxes.fab.width, 56, `FloatingActionButton width at ${width}`);
    near(boxes.fab.height, 56, `FloatingActionButton height at ${width}`);
    near(boxes.miniFab.width, 40, `mini FloatingActionButton width at ${width}`);
    near(boxes.miniFab.height, 40, `mini FloatingActionButton height at ${width}`);
    near(boxes.field.height, 56, `TextField box height at ${width}`);
    near(boxes.field.width, boxes.main.width, `TextField box width at ${width}`);
  }
}

async function checkBuilders(browser, site) {
  const server = await serve(site.dir);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    await checkBehaviour(page);
    await checkTint(page);
    await checkBoxes(browser, server.origin);
  } finally {
    await context.close();
    await server.close();
  }
  return problems;
}

checkOneSite(process.argv.slice(2), 'builders', checkBuilders, 'the builders page works in Chromium').catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
