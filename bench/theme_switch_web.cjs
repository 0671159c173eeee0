// Switching a typical page from light to dark in Debian's Chromium: a project with one page of
// about 650 elements (108 cards, each a padded row of a text and a filled button that calls
// theme.toggle()) is built with `quorl site build` and opened through playwright-core. Each of 20
// switches clicks the first button with a Chromium trace running; the page's layout shifts are
// summed (the target is 0) and the trace's style recalculations after the click are added up (the
// target is under 16 ms). Prints the median and the slowest.
//
//   node bench/theme_switch_web.cjs --quorl build/release/app/quorl
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const checks = path.join(__dirname, '../packages/web_server/tests/site_checks');
const { tool, chromiumLaunchOptions } = require(path.join(checks, 'site_pages.cjs'));
const { serve } = require(path.join(checks, 'static_server.cjs'));

const kCards = 108;
const kSwitches = 20;

function writeProject(dir) {
  fs.mkdirSync(path.join(dir, 'quorl'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'project.json'), JSON.stringify({
    title: 'Cards', locales: { default: 'en' },
    configurations: [{ name: 'site', target: 'web', kind: 'website' }],
  }));
  const lines = ['Column'];
  for (let i = 0; i < kCards; i += 1) {
    lines.push('  Card', '    Padding padding:8', '      Row', `        Text 'Item ${i}'`,
      '        FilledButton onPressed:{theme.toggle()}', "          Text 'Switch'");
  }
  fs.writeFileSync(path.join(dir, 'quorl/main.quorl'), `${lines.join('\n')}\n`);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const argv = process.argv.slice(2);
  const quorl = argv[argv.indexOf('--quorl') + 1];
  if (!quorl || argv.indexOf('--quorl') < 0) throw new Error('usage: --quorl PROGRAM');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-theme-switch-'));
  try {
    writeProject(path.join(root, 'project'));
    execFileSync(quorl, ['site', 'build', path.join(root, 'project'), '--out', path.join(root, 'site')],
      { stdio: 'inherit', env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
    const server = await serve(path.join(root, 'site'));
    const { chromium } = tool('playwright-core');
    const browser = await chromium.launch(chromiumLaunchOptions());
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(`${server.origin}/`, { waitUntil: 'load' });
      // Shifts of the switches only: the fonts have arrived before the first one. Shifts right
      // after a click count too (the switch itself is the input).
      await page.evaluate(async () => {
        await document.fonts.ready;
        await new Promise((done) => setTimeout(done, 200));
        window.__shift = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.__shift += entry.value;
        }).observe({ type: 'layout-shift' });
      });
      const button = page.getByText('Switch').first();
      const recalcs = [];
      for (let i = 0; i < kSwitches; i += 1) {
        await browser.startTracing(page, { categories: ['devtools.timeline'] });
        await button.click();
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
        const events = trace.traceEvents || trace;
        const micros = events.filter((event) => event.name === 'UpdateLayoutTree' && event.ph === 'X')
          .reduce((sum, event) => sum + (event.dur || 0), 0);
        recalcs.push(micros / 1000);
      }
      const shift = await page.evaluate(() => window.__shift);
      const dark = await page.evaluate(() => document.documentElement.getAttribute('data-theme'));
      console.log(`${kCards} cards, ${kSwitches} switches (ends ${dark}): style recalculation median ` +
        `${median(recalcs).toFixed(3)} ms, slowest ${Math.max(...recalcs).toFixed(3)} ms; ` +
        `layout shift ${shift.toFixed(4)} (Chromium ${browser.version()})`);
    } finally {
      await browser.close();
      await server.close();
    }
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
