// The parity kit: every project under projects/ is driven by its step script twice, natively (the
// page as "quorl view" shows it, in the renderer's headless view tester) and in Debian's Chromium
// on the site "quorl site build" makes of it. After every step the texts the two sides show must
// be the same, and so must the addresses each opened outside the app and whether the page is
// light or dark (its background at the window's corner); in the browser no request
// may fail, every text must stand out from what is behind it, no console error or page error may appear, the page may not be wider than its
// viewport at 390 and 1280 pixels, and every icon must draw its glyph.
//
//   node parity_check.cjs --quorl PROGRAM --native PROGRAM --projects FOLDER
//
// A difference passes only when a row of allowed_differences.json (a difference by design, with
// its reason) or of known_differences_pending_a_mend.json (a fault, until its mend lands) matches
// it; a pending row that matches nothing fails the run, so the table shrinks as mends land.
//
// QUORL_PARITY_ONLY=NAME runs one project; QUORL_PARITY_VERBOSE=1 prints every snapshot.
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { promisify } = require('node:util');

const siteChecks = path.join(__dirname, '..', 'site_checks');
const { tool, chromiumLaunchOptions, kChromium } = require(path.join(siteChecks, 'site_pages.cjs'));
const { serve } = require(path.join(siteChecks, 'static_server.cjs'));
const { startBooksService, kServicePlaceholder } = require('./books_service.cjs');
const { compareTexts, schemeOf, describeStep } = require('./snapshots.cjs');
const { recordOutside, cornerColor, webTexts, countRequests, countPageTimers, settleWeb, doWebStep, checkIcons, checkOverflow, checkLegibility } = require('./browser_steps.cjs');
const { Findings } = require('./findings.cjs');

const run = promisify(execFile);
const kWidths = [390, 1280];
// Native runs and site builds at once; the machine is shared.
const kParallel = 3;

function argumentsOf(argv) {
  const options = {};
  for (let i = 0; i + 1 < argv.length; i += 2) {
    if (!argv[i].startsWith('--')) throw new Error(`unexpected argument ${argv[i]}`);
    options[argv[i].slice(2)] = argv[i + 1];
  }
  for (const name of ['quorl', 'native', 'projects']) {
    if (!options[name]) throw new Error('usage: --quorl PROGRAM --native PROGRAM --projects FOLDER');
  }
  return options;
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (error) {
    throw new Error(`${file}: ${error.message}`);
  }
}

// Copies the project into `into`, with the books service's placeholder address replaced by the
// service's own in every markup file.
function copyProject(from, into, serviceOrigin) {
  fs.cpSync(from, into, { recursive: true });
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (entry.name.endsWith('.quorl')) {
        const text = fs.readFileSync(file, 'utf8');
        if (text.includes(kServicePlaceholder)) fs.writeFileSync(file, text.split(kServicePlaceholder).join(serviceOrigin));
      }
    }
  };
  walk(into);
}

// Runs `jobs` (functions returning promises), at most `limit` at once.
async function inParallel(jobs, limit) {
  const results = new Array(jobs.length);
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const index = next++;
      results[index] = await jobs[index]();
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, jobs.length) }, worker));
  return results;
}

// The raw size a project's page script must stay under: a project over it is a finding.
const kPageScriptBudget = 12 * 1024;

// The bytes of the page's own scripts, written inline in its HTML.
function pageScriptBytes(htmlFile) {
  const html = fs.readFileSync(htmlFile, 'utf8');
  let bytes = 0;
  for (const match of html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)) bytes += Buffer.byteLength(match[1]);
  return bytes;
}

function entryPageOf(projectDir) {
  const manifest = readJson(path.join(projectDir, 'project.json'));
  const configuration = (manifest.configurations || []).find((item) => item.kind === 'website') || {};
  return path.join(projectDir, configuration.entry || manifest.entry || 'quorl/main.quorl');
}

async function runNative(options, project) {
  const out = path.join(project.work, 'native.json');
  const page = entryPageOf(project.source);
  // The page's render problems are printed as "PAGE:LINE: message" on standard error.
  const reportsOf = (stderr) => String(stderr || '').split('\n')
    .filter((line) => line.includes(`${path.basename(page)}:`) && !line.startsWith('['));
  try {
    const { stderr } = await run(options.native, ['--page', page, '--steps', project.stepsFile, '--out', out], {
      env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
      maxBuffer: 16 * 1024 * 1024,
    });
    project.nativeReports = reportsOf(stderr);
  } catch (error) {
    project.nativeReports = reportsOf(error.stderr);
    // The run still wrote its snapshots when only the harness complained; the complaint is a
    // finding of the load step.
    project.nativeFailure = `the native run failed (${error.code}):\n${error.stdout}${error.stderr}`;
  }
  return fs.existsSync(out) ? readJson(out).snapshots : [];
}

async function buildSite(options, project) {
  try {
    const { stdout, stderr } = await run(options.quorl, ['site', 'build', project.source, '--out', project.site], {
      env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
    });
    project.buildOutput = `${stdout}${stderr}`;
    return true;
  } catch (error) {
    project.buildFailure = `quorl site build failed:\n${error.stdout}${error.stderr}`;
    return false;
  }
}

// Watches the page for what may not happen in a visitor's browser.
// `expectedFailure` is the one address the data project fails to read on purpose.
function watchPage(page, findings, project, where, expectedFailure, outside) {
  page.on('console', (message) => {
    // Console errors about the expected failure, and about the browser's own request for
    // /favicon.ico (not the page's), are none of the page's.
    const url = message.location().url || '';
    if (message.type() === 'error' && url !== expectedFailure && !url.endsWith('/favicon.ico')) {
      findings.add(project.name, where(), 'console-error', `${message.text()} (${url})`);
    }
  });
  page.on('pageerror', (error) => findings.add(project.name, where(), 'page-error', error.message));
  page.on('requestfailed', (request) => {
    if (request.url() === expectedFailure || outside.isOutsideNavigation(request)) return;
    findings.add(project.name, where(), 'request-failed', `${request.url()} ${request.failure()?.errorText || ''}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400 && response.url() !== expectedFailure) {
      findings.add(project.name, where(), 'request-failed', `${response.status()} for ${response.url()}`);
    }
  });
}

async function browserChecks(page, findings, project, where) {
  for (const problem of await checkOverflow(page)) findings.add(project.name, where, 'overflow', problem);
  for (const problem of await checkIcons(page)) findings.add(project.name, where, 'icon-blank', problem);
}

async function runWeb(browser, project, findings, service) {
  const server = await serve(project.site);
  const context = await browser.newContext({ viewport: { width: project.steps.width || 390, height: 844 }, serviceWorkers: 'block' });
  await countPageTimers(context);
  const page = await context.newPage();
  const outside = await recordOutside(context, [new URL(server.origin).host, new URL(service.origin).host]);
  let where = 0;
  watchPage(page, findings, project, () => where, service.failingAddress, outside);
  const requests = countRequests(page);
  const snapshots = [];
  try {
    await page.goto(`${server.origin}/`, { waitUntil: 'load', timeout: 15000 });
    await settleWeb(page, requests);
    snapshots.push({ texts: await webTexts(page), corner: await cornerColor(page), outside: outside.take() });
    await browserChecks(page, findings, project, 0);
    for (const problem of await checkLegibility(page)) findings.add(project.name, 0, 'text-unreadable', problem);
    for (const [index, step] of project.steps.steps.entries()) {
      where = index + 1;
      try {
        await doWebStep(page, step);
        await settleWeb(page, requests);
        snapshots.push({ texts: await webTexts(page), corner: await cornerColor(page), outside: outside.take() });
        for (const problem of await checkLegibility(page)) findings.add(project.name, where, 'text-unreadable', problem);
      } catch (error) {
        snapshots.push({ texts: await webTexts(page), corner: await cornerColor(page), outside: outside.take(), error: error.message.split('\n')[0] });
        break;
      }
      if (step.resize) await browserChecks(page, findings, project, where);
    }
    // Both widths, whatever the script did.
    where = 'end';
    for (const width of kWidths) {
      await page.setViewportSize({ width, height: width < 600 ? 844 : 800 });
      await settleWeb(page, requests);
      await browserChecks(page, findings, project, `end @${width}`);
    }
  } finally {
    await context.close();
    await server.close();
  }
  return snapshots;
}

function compareProject(project, native, web, findings) {
  if (project.nativeFailure) findings.add(project.name, 0, 'native-failed', project.nativeFailure);
  const count = Math.max(native.length, web.length);
  for (let index = 0; index < count; index += 1) {
    const n = native[index];
    const w = web[index];
    const step = index === 0 ? 'load' : describeStep(project.steps.steps[index - 1]);
    if (process.env.QUORL_PARITY_VERBOSE) {
      console.log(`${project.name} ${index} ${step}\n  native: ${JSON.stringify(n && n.texts)}\n  web:    ${JSON.stringify(w && w.texts)}`);
    }
    if (!n || !w) {
      findings.add(project.name, index, 'step-missing', `${!n ? 'native' : 'web'} run ended before "${step}"`);
      continue;
    }
    if (n.error) findings.add(project.name, index, 'step-failed', `native: ${n.error}`);
    if (w.error) findings.add(project.name, index, 'step-failed', `web: ${w.error}`);
    for (const problem of n.problems || []) {
      const reports = problem.includes('render problems') ? `: ${project.nativeReports.join(' | ')}` : '';
      findings.add(project.name, index, 'native-problem', problem + reports);
    }
    // Light or dark alike: a dark mode switches the whole page, and a dialog's barrier dims it.
    if (n.corner && w.corner && schemeOf(n.corner) !== schemeOf(w.corner)) {
      findings.add(project.name, index, 'scheme-differs', `natively ${schemeOf(n.corner)} (${n.corner}), on the web ${schemeOf(w.corner)} (${w.corner})`);
    }
    // Each address opened outside the app once on both sides: no more, no fewer.
    const opened = compareTexts(n.outside || [], w.outside || []);
    if (opened.nativeOnly.length > 0 || opened.webOnly.length > 0) {
      findings.add(project.name, index, 'outside-differs', `native opened ${JSON.stringify(n.outside || [])}, the web ${JSON.stringify(w.outside || [])}`);
    }
    const { nativeOnly, webOnly } = compareTexts(n.texts, w.texts);
    for (const text of nativeOnly) findings.add(project.name, index, 'native-only', text);
    for (const text of webOnly) findings.add(project.name, index, 'web-only', text);
  }
}

async function main() {
  const options = argumentsOf(process.argv.slice(2));
  if (!fs.existsSync(kChromium)) throw new Error(`${kChromium} is missing (scripts/install-deps.sh installs chromium)`);
  const { chromium } = tool('playwright-core');
  const started = Date.now();
  const only = process.env.QUORL_PARITY_ONLY;
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-parity-'));
  const service = await startBooksService();
  const findings = new Findings(readJson(path.join(__dirname, 'allowed_differences.json')),
    readJson(path.join(__dirname, 'known_differences_pending_a_mend.json')));
  let browser;
  try {
    const projects = fs.readdirSync(options.projects).sort()
      .filter((name) => (!only || name === only) && fs.existsSync(path.join(options.projects, name, 'project.json')))
      .map((name) => {
        const work = path.join(root, name);
        fs.mkdirSync(work);
        const source = path.join(work, 'project');
        copyProject(path.join(options.projects, name), source, service.origin);
        const stepsFile = path.join(source, 'steps.json');
        const steps = readJson(stepsFile);
        findings.nameSteps(name, ['load', ...steps.steps.map(describeStep)]);
        return { name, work, source, stepsFile, steps, site: path.join(work, 'site') };
      });
    if (projects.length === 0) throw new Error(`no project under ${options.projects}`);
    const jobs = projects.flatMap((project) => [
      async () => { project.native = await runNative(options, project); },
      async () => { project.built = await buildSite(options, project); },
    ]);
    const prepared = Date.now();
    await inParallel(jobs, kParallel);
    console.log(`native runs and site builds: ${((Date.now() - prepared) / 1000).toFixed(1)} s`);
    // The build's warnings ("FILE:LINE: code: message") name what cannot behave the same.
    for (const project of projects) {
      if (project.built) {
        const bytes = pageScriptBytes(path.join(project.site, 'index.html'));
        console.log(`${project.name}: the home page's script is ${(bytes / 1024).toFixed(1)} KB raw`);
        if (bytes > kPageScriptBudget) {
          findings.add(project.name, 'page script', 'script-over-budget',
            `${bytes} bytes raw, over the budget of ${kPageScriptBudget} bytes`);
        }
      }
      const warnings = (project.buildOutput || '').split('\n').filter((line) => /^\S+:\d+: /.test(line));
      for (const warning of warnings) console.log(`${project.name}: quorl site build warns: ${warning}`);
    }
    browser = await chromium.launch(chromiumLaunchOptions());
    // One browser, a context per project, a few projects at once.
    await inParallel(projects.map((project) => async () => {
      if (!project.built) {
        findings.add(project.name, 0, 'build-failed', project.buildFailure);
        return;
      }
      const webStarted = Date.now();
      const web = await runWeb(browser, project, findings, service);
      console.log(`${project.name}: ${project.steps.steps.length} steps in Chromium in ${((Date.now() - webStarted) / 1000).toFixed(1)} s`);
      compareProject(project, project.native, web, findings);
    }), kParallel);
    console.log(`parity: ${projects.length} projects, ${projects.reduce((n, p) => n + p.steps.steps.length, 0)} steps on both sides in ${((Date.now() - started) / 1000).toFixed(1)} s (Chromium ${browser.version()})`);
  } finally {
    if (browser) await browser.close();
    await service.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
  const failed = findings.report(only);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
