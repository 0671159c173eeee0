// The frame times of a page running 20 keyframe loops and 20 loops on the page script's clock
// while it scrolls, in Debian's Chromium at 4x CPU throttling: builds a generated project with
// `quorl site build`, serves it on 127.0.0.1, scrolls it for five seconds and prints the median
// and 95th percentile of the time between animation frames.
//
//   node bench/web_motion_frames/run.cjs PROGRAM
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const checks = path.join(__dirname, '..', '..', 'packages', 'web_server', 'tests', 'site_checks');
const { tool, chromiumLaunchOptions } = require(path.join(checks, 'site_pages.cjs'));
const { serve } = require(path.join(checks, 'static_server.cjs'));

function project(dir) {
  fs.mkdirSync(path.join(dir, 'quorl'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'project.json'), JSON.stringify({
    title: 'Frames', locales: { default: 'en' }, configurations: [{ name: 'site', target: 'web', kind: 'website' }],
  }));
  const vars = [];
  let body = '';
  for (let i = 0; i < 20; i++) {
    vars.push(`@c${i}:0`, `@s${i}:0`);
    body += `  Animated loop:true value:$c${i} duration:${900 + i * 40}\n`;
    body += `    AnimatedOpacity opacity:{0.2 + c${i} * 0.8}\n      SizedBox width:200 height:40\n        ColoredBox color:'#FF6750A4'\n`;
    body += `  Animated loop:true value:$s${i} duration:${1100 + i * 30}\n    Text {'Clock ${i}: ' + s${i}}\n`;
    body += '  SizedBox height:120\n';
  }
  fs.writeFileSync(path.join(dir, 'quorl', 'main.quorl'), `Column ${vars.join(' ')}\n  #web tag:main\n  Text 'Frames'\n${body}`);
}

async function main() {
  const quorl = process.argv[2];
  if (!quorl) throw new Error('usage: run.cjs PROGRAM');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-frames-'));
  try {
    project(path.join(root, 'project'));
    execFileSync(quorl, ['site', 'build', path.join(root, 'project'), '--out', path.join(root, 'site')], {
      stdio: 'ignore', env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
    });
    const server = await serve(path.join(root, 'site'));
    const { chromium } = tool('playwright-core');
    const browser = await chromium.launch(chromiumLaunchOptions());
    try {
      const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await page.goto(`${server.origin}/`, { waitUntil: 'load' });
      const frames = await page.evaluate(() => new Promise((resolve) => {
        const times = [];
        const start = performance.now();
        const step = (t) => {
          times.push(t);
          window.scrollBy(0, 6);
          if (t - start < 5000) requestAnimationFrame(step); else resolve(times);
        };
        requestAnimationFrame(step);
      }));
      const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
      const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))];
      console.log(`frames ${gaps.length}, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${gaps[gaps.length - 1].toFixed(1)} ms (4x CPU throttling)`);
    } finally {
      await browser.close();
      await server.close();
    }
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

main().catch((error) => { console.error(error.stack || String(error)); process.exit(1); });
