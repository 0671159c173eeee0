// Opens a compiled page whose texts read members after an index and a call, in Debian's
// Chromium, and checks that the page script shows the members, also after a tap changes the
// index they are read at.
//
//   node member_reads_browser.cjs PAGE.html
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { tool, chromiumLaunchOptions } = require(path.join(__dirname, '..', '..', '..', 'web_server',
  'tests', 'site_checks', 'site_pages.cjs'));

async function shownTexts(page) {
  return page.evaluate(() => document.body.innerText.split('\n').map((line) => line.trim()).filter(Boolean));
}

async function main() {
  const pageFile = process.argv[2];
  if (!pageFile) throw new Error('usage: node member_reads_browser.cjs PAGE.html');
  const { chromium } = tool('playwright-core');
  const browser = await chromium.launch(chromiumLaunchOptions());
  const problems = [];
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    page.setDefaultTimeout(8000);
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
    assert.deepEqual((await shownTexts(page)).slice(0, 5), ['Name: Ann', 'Tag: b', 'Cell: 7', 'First: Ann', 'Names: Ann, Bo']);
    await page.getByText('Next', { exact: true }).click();
    await page.waitForFunction(() => document.body.innerText.includes('Name: Bo'));
    assert.deepEqual((await shownTexts(page)).slice(0, 5), ['Name: Bo', 'Tag: d', 'Cell: 7', 'First: Ann', 'Names: Ann, Bo']);
  } finally {
    await browser.close();
  }
  if (problems.length > 0) throw new Error(problems.join('\n'));
  console.log('the page shows the members it reads');
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
