// Opens every page of the fixture sites in Debian's Chromium through playwright-core, at a phone
// width (390) and a desktop width (1280), each site served from 127.0.0.1. A console error, an
// uncaught page error, a failed or unsuccessful request, or any request to another host fails the
// run, and so does a page that shows no text while its source page has text, a page wider than
// its viewport, a font that failed to load, or a font preload that does not match the faces the
// page draws with. axe-core runs on every
// page at both widths; its findings are reported, not failed.
//
//   node browser_check.cjs --quorl PROGRAM --sites FOLDER
//
// QUORL_SCREENSHOTS=DIR also saves a screenshot of every page at every width into DIR.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {
  tool, toolPath, argumentsOf, buildSites, removeBuilds, pageOf, sourceHasText, kChromium,
  chromiumLaunchOptions,
} = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

const { chromium } = tool('playwright-core');
const axeSource = fs.readFileSync(toolPath('axe-core/axe.min.js'), 'utf8');


// Entries of allowlist.json for this check: { "tool": "browser", "page": PAGE or [PAGE, ...],
// "match": TEXT, "reason": ... } forgives a finding on PAGE ("site/address", at any width) whose
// message holds TEXT.
const kAllowed = JSON.parse(fs.readFileSync(path.join(__dirname, 'allowlist.json'), 'utf8'))
  .filter((entry) => entry.tool === 'browser' && entry.page && entry.match);
const kViewports = [
  { width: 390, height: 844 },
  { width: 1280, height: 800 },
];

// The address a static server answers for a built file: "a/index.html" is "/a/".
function addressOf(file) {
  if (file === 'index.html') return '/';
  return file.endsWith('/index.html') ? `/${file.slice(0, -'index.html'.length)}` : `/${file}`;
}

class Report {
  constructor() {
    this.errors = [];
    this.axe = new Map();
    this.visits = 0;
    this.allowed = new Map();
  }

  fail(where, message) {
    const page = where.replace(/ @\d+$/, '');
    const entry = kAllowed.find((item) => [].concat(item.page).includes(page) && message.includes(item.match));
    if (entry) {
      const key = `${entry.page}: ${entry.match}`;
      this.allowed.set(key, (this.allowed.get(key) || 0) + 1);
      return;
    }
    this.errors.push(`${where}: ${message}`);
  }

  addAxe(where, violations) {
    for (const violation of violations) {
      const key = violation.id;
      const entry = this.axe.get(key) || { impact: violation.impact, help: violation.help, nodes: 0, pages: new Set() };
      entry.nodes += violation.nodes.length;
      entry.pages.add(where.replace(/ @\d+$/, ''));
      this.axe.set(key, entry);
    }
  }
}

async function visitPage(page, origin, address, where, report, screenshots, expectsText) {
  let response;
  try {
    response = await page.goto(origin + address, { waitUntil: 'load', timeout: 15000 });
  } catch (error) {
    report.fail(where, `did not load: ${error.message}`);
    return;
  }
  if (!response || !response.ok()) report.fail(where, `answered ${response ? response.status() : 'nothing'}`);
  // Two frames, so that work the page queued for its first frames has run.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  // A page wider than its viewport makes a visitor scroll sideways.
  const { scrollWidth, width } = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    width: window.innerWidth,
  }));
  if (scrollWidth > width) report.fail(where, `the page is ${scrollWidth} px wide in a viewport of ${width} px`);
  // A font that failed to load (a failed request, or a file the browser could not read) falls
  // back silently: icons show their names and text another face.
  const failedFonts = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((face) => face.status === 'error').map((face) => face.family);
  });
  for (const family of failedFonts) report.fail(where, `the font ${family} failed to load`);
  // The page preloads the faces its text draws with: a preload no text uses fetches a font for
  // nothing, and a face of the product's text font drawn without one comes late and shifts the text.
  const preloads = await page.evaluate(() => {
    const unquoted = (family) => family.replace(/['"]/g, '').trim();
    const faceOf = {};
    for (const sheet of document.styleSheets) {
      for (const rule of sheet.cssRules) {
        if (!(rule instanceof CSSFontFaceRule)) continue;
        const source = /url\("?([^")]+)"?\)/.exec(rule.style.getPropertyValue('src'));
        if (source) faceOf[new URL(source[1], location.href).pathname] = `${unquoted(rule.style.getPropertyValue('font-family'))} ${rule.style.getPropertyValue('font-weight')}`;
      }
    }
    const drawn = new Set([...document.fonts].filter((face) => face.status === 'loaded')
      .map((face) => `${unquoted(face.family)} ${face.weight}`));
    const preloaded = [...document.querySelectorAll('link[rel=preload][as=font]')]
      .map((link) => ({ href: new URL(link.href).pathname, face: faceOf[new URL(link.href).pathname] }));
    return {
      unused: preloaded.filter((entry) => !drawn.has(entry.face)).map((entry) => entry.href),
      missing: [...drawn].filter((face) => face.startsWith('Inter ') && !preloaded.some((entry) => entry.face === face)),
    };
  });
  for (const href of preloads.unused) report.fail(where, `preloads ${href}, which no text draws with`);
  for (const face of preloads.missing) report.fail(where, `draws with ${face} without preloading it`);
  // A page whose source has text must show some: an empty page passes every other check.
  if (expectsText) {
    const visible = await page.evaluate(() => document.body.innerText.trim().length);
    if (visible === 0) report.fail(where, 'shows no text, but its source page has text');
  }
  if (screenshots) {
    const name = `${where.replace(/[^A-Za-z0-9@.-]+/g, '_')}.png`;
    await page.screenshot({ path: path.join(screenshots, name), fullPage: true });
  }
  await page.evaluate(axeSource);
  const violations = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] })
    .then((result) => result.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => n.target.join(' ')) }))));
  report.addAxe(where, violations);
}

async function checkSite(browser, site, report, screenshots) {
  const server = await serve(site.dir);
  const host = new URL(server.origin).host;
  const pages = site.files.filter((file) => file.endsWith('.html'));
  try {
    for (const viewport of kViewports) {
      const context = await browser.newContext({ viewport, serviceWorkers: 'block' });
      let where = '';
      await context.route('**/*', (route) => {
        const url = new URL(route.request().url());
        if (url.protocol === 'data:' || url.protocol === 'blob:' || url.host === host) return route.continue();
        report.fail(where, `requested ${url.href}, which is not on the local server`);
        return route.abort('blockedbyclient');
      });
      const page = await context.newPage();
      page.on('console', (message) => {
        if (message.type() === 'error') report.fail(where, `console error: ${message.text()}`);
      });
      page.on('pageerror', (error) => report.fail(where, `page error: ${error.message}`));
      // Each request is known by the visit that made it. Going to the next page aborts what the
      // last one still had under way (a font it started late, on a loaded machine): that is the
      // check moving on, not a fault of the site; any other failure is.
      let visit = 0;
      const madeBy = new WeakMap();
      page.on('request', (request) => madeBy.set(request, { visit, where }));
      page.on('requestfailed', (request) => {
        if (new URL(request.url()).host !== host) return;
        const origin = madeBy.get(request) || { visit, where };
        const error = request.failure()?.errorText;
        if (error === 'net::ERR_ABORTED' && origin.visit < visit) return;
        report.fail(origin.where, `request failed: ${request.url()} ${error}`);
      });
      page.on('response', (response) => {
        const expected404 = response.url() === `${server.origin}/404.html`;
        if (response.status() >= 400 && !expected404) report.fail(where, `${response.status()} for ${response.url()}`);
      });
      for (const file of pages) {
        where = `${site.name}${addressOf(file)} @${viewport.width}`;
        visit += 1;
        report.visits += 1;
        await visitPage(page, server.origin, addressOf(file), where, report, screenshots,
          sourceHasText(pageOf(site, file)));
      }
      await context.close();
    }
  } finally {
    await server.close();
  }
}

function printAxe(report) {
  if (report.axe.size === 0) {
    console.log('axe-core: no violations');
    return;
  }
  const order = { critical: 0, serious: 1, moderate: 2, minor: 3 };
  const rows = [...report.axe.entries()].sort((a, b) => (order[a[1].impact] ?? 4) - (order[b[1].impact] ?? 4));
  console.log('axe-core findings (reported, not failed):');
  for (const [id, entry] of rows) {
    console.log(`  ${entry.impact} ${id}: ${entry.help} — ${entry.nodes} nodes on ${[...entry.pages].join(', ')}`);
  }
}

async function main() {
  const options = argumentsOf(process.argv.slice(2));
  if (!fs.existsSync(kChromium)) throw new Error(`${kChromium} is missing (scripts/install-deps.sh installs chromium)`);
  const screenshots = process.env.QUORL_SCREENSHOTS || null;
  if (screenshots) fs.mkdirSync(screenshots, { recursive: true });
  const started = Date.now();
  const { root, sites } = buildSites(options.quorl, options.sites);
  const report = new Report();
  const browser = await chromium.launch(chromiumLaunchOptions());
  try {
    for (const site of sites) await checkSite(browser, site, report, screenshots);
  } finally {
    await browser.close();
    removeBuilds(root);
  }
  console.log(`opened ${report.visits} page views of ${sites.length} sites in ${((Date.now() - started) / 1000).toFixed(1)} s (Chromium ${browser.version()})`);
  printAxe(report);
  for (const [match, count] of report.allowed) console.log(`allowed (allowlist.json) ${count}× ${match}`);
  for (const entry of kAllowed) {
    const key = `${entry.page}: ${entry.match}`;
    if (!report.allowed.has(key)) console.log(`allowlist.json: "${key}" no longer matches anything and can go`);
  }
  for (const error of report.errors) console.error(error);
  if (report.visits === 0) report.errors.push('no page was opened');
  if (report.errors.length > 0) {
    console.error(`${report.errors.length} browser findings`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
