// Rebuilding a client-rendered list of 1,000 rows in Debian's Chromium when one row changes: a
// project with one ListView.builder page is built with `quorl site build`, opened through
// playwright-core, and a button that changes one row's title is clicked while the page measures
// the click's handler (the state change and the rows' rebuild run inside it) with
// performance.now(). Prints the median and the slowest of 50 clicks; the target is under 2 ms.
//
//   node bench/client_list_rebuild.cjs --quorl build/release/app/quorl
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const checks = path.join(__dirname, '../packages/web_server/tests/site_checks');
const { tool, chromiumLaunchOptions } = require(path.join(checks, 'site_pages.cjs'));
const { serve } = require(path.join(checks, 'static_server.cjs'));

const kRows = 1000;
const kClicks = 50;

function writeProject(dir) {
  const items = Array.from({ length: kRows }, (_, i) => `[title: 'Row ${i}']`).join(', ');
  fs.mkdirSync(path.join(dir, 'quorl'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'project.json'), JSON.stringify({
    title: 'Rows', locales: { default: 'en' },
    configurations: [{ name: 'site', target: 'web', kind: 'website' }],
  }));
  fs.writeFileSync(path.join(dir, 'quorl/main.quorl'), [
    `Column @items:[${items}] @n:0`,
    '  #web tag:main',
    '  ElevatedButton onPressed:() {n = n + 1; items = setIn(items, [500, \'title\'], \'Changed \' + n)}',
    '    Text \'Change\'',
    '  ListView.builder itemCount:{length(items)}',
    '    @Macros',
    '      Container',
    '        #padding all 4',
    "        Text {items[index]['title']}",
    '',
  ].join('\n'));
}

async function main() {
  const argv = process.argv.slice(2);
  const quorl = argv[argv.indexOf('--quorl') + 1];
  if (!quorl || argv.indexOf('--quorl') < 0) throw new Error('usage: --quorl PROGRAM');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-rows-'));
  try {
    writeProject(path.join(root, 'project'));
    execFileSync(quorl, ['site', 'build', path.join(root, 'project'), '--out', path.join(root, 'site')],
      { stdio: 'inherit', env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
    const server = await serve(path.join(root, 'site'));
    const { chromium } = tool('playwright-core');
    const browser = await chromium.launch(chromiumLaunchOptions());
    try {
      const page = await browser.newPage();
      await page.goto(`${server.origin}/`, { waitUntil: 'load' });
      await page.getByText('Row 999', { exact: true }).waitFor();
      const times = await page.evaluate((clicks) => {
        const button = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Change'));
        const list = document.querySelector('[data-quorl-list]');
        const measured = [];
        for (let i = 0; i < clicks; i += 1) {
          const started = performance.now();
          button.click();
          measured.push(performance.now() - started);
          if (list.children[500].textContent !== `Changed ${i + 1}`) throw new Error('the row did not change');
        }
        return measured;
      }, kClicks);
      times.sort((a, b) => a - b);
      console.log(`${kRows} rows, one changed: median ${times[Math.floor(times.length / 2)].toFixed(3)} ms, ` +
        `slowest ${times[times.length - 1].toFixed(3)} ms over ${kClicks} clicks (Chromium ${browser.version()})`);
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
