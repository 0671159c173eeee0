// Loads one page of each of several built sites in Debian's Chromium with the CPU slowed four
// times and prints, for every site, its largest contentful paint (ms), cumulative layout shift and
// total blocking time (ms): the medians of RUNS fresh loads, as one JSON object keyed by the site
// folder as given. The sites take turns load by load (each round starting with the next site), so
// a slow spell of the machine falls on all of them alike.
//
// usage: node web_vitals.cjs PAGE_PATH RUNS SITE_DIR [SITE_DIR...]
'use strict';

const path = require('node:path');
const { createRequire } = require('node:module');
const { serve } = require('../../packages/web_server/tests/site_checks/static_server.cjs');

const kToolsDir = process.env.QUORL_WEB_TOOLS || '/opt/quorl/webcheck';
const { chromium } = createRequire(path.join(kToolsDir, 'package.json'))('playwright-core');

// Recorded from the first moment of the page: the paints, shifts and long tasks as they come.
const kObservers = `
  window.__vitals = { lcp: 0, cls: 0, longTasks: [], fcp: 0 };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__vitals.lcp = entry.startTime;
  }).observe({ type: 'largest-contentful-paint', buffered: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.__vitals.cls += entry.value;
  }).observe({ type: 'layout-shift', buffered: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__vitals.longTasks.push([entry.startTime, entry.duration]);
  }).observe({ type: 'longtask', buffered: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.name === 'first-contentful-paint') window.__vitals.fcp = entry.startTime;
  }).observe({ type: 'paint', buffered: true });
`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function measureOnce(browser, address) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.addInitScript(kObservers);
  await page.goto(address, { waitUntil: 'load' });
  // Late paints and tasks of the load settle first.
  await page.waitForTimeout(1000);
  const vitals = await page.evaluate(() => window.__vitals);
  await context.close();
  // Blocking time: the part past 50 ms of every long task after the first contentful paint.
  const tbt = vitals.longTasks
    .filter(([start]) => start >= vitals.fcp)
    .reduce((sum, [, duration]) => sum + Math.max(0, duration - 50), 0);
  return { lcp: vitals.lcp, cls: vitals.cls, tbt };
}

async function main() {
  const [pagePath, runsText, ...siteDirs] = process.argv.slice(2);
  const runs = Number(runsText);
  if (!pagePath || !(runs > 0) || siteDirs.length === 0)
    throw new Error('usage: node web_vitals.cjs PAGE_PATH RUNS SITE_DIR [SITE_DIR...]');
  const servers = [];
  for (const siteDir of siteDirs) servers.push(await serve(path.resolve(siteDir)));
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: process.env.QUORL_CHROMIUM || '/usr/bin/chromium',
    chromiumSandbox: !root,
    args: ['--disable-gpu', '--disable-quic', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const results = siteDirs.map(() => []);
  try {
    for (let round = 0; round < runs; ++round) {
      for (let turn = 0; turn < siteDirs.length; ++turn) {
        const site = (round + turn) % siteDirs.length;
        results[site].push(await measureOnce(browser, servers[site].origin + pagePath));
      }
    }
  } finally {
    await browser.close();
    for (const server of servers) await server.close();
  }
  const out = {};
  siteDirs.forEach((siteDir, site) => {
    out[siteDir] = {
      lcp: median(results[site].map((r) => r.lcp)),
      cls: median(results[site].map((r) => r.cls)),
      tbt: median(results[site].map((r) => r.tbt)),
    };
  });
  console.log(JSON.stringify(out));
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
