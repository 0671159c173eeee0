// Builds every fixture site with `quorl site build` and lists what it wrote, for the checks that
// run real web tools over the output. The npm tools come from one fixed folder that
// scripts/install-deps.sh fills at pinned versions.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createRequire } = require('node:module');

const kToolsDir = process.env.QUORL_WEB_TOOLS || '/opt/quorl/webcheck';

// Loads an npm package from the tools folder, with a clear message when it is missing.
function tool(name) {
  const requireFromTools = createRequire(path.join(kToolsDir, 'package.json'));
  try {
    return requireFromTools(name);
  } catch (error) {
    throw new Error(`${name} is missing from ${kToolsDir} (scripts/install-deps.sh installs it): ${error.message}`);
  }
}

function toolPath(request) {
  return createRequire(path.join(kToolsDir, 'package.json')).resolve(request);
}

// Every file below `dir`, as paths relative to it with "/" separators, sorted.
function filesBelow(dir) {
  const found = [];
  const walk = (relative) => {
    for (const entry of fs.readdirSync(path.join(dir, relative), { withFileTypes: true })) {
      const child = relative ? `${relative}/${entry.name}` : entry.name;
      if (entry.isDirectory()) walk(child);
      else if (entry.isFile()) found.push(child);
    }
  };
  walk('');
  return found.sort();
}

// Reads `--name value` pairs from the command line.
function argumentsOf(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`unexpected argument ${argv[i]}`);
    options[argv[i].slice(2)] = argv[i + 1];
  }
  if (!options.quorl || !options.sites) throw new Error('usage: --quorl PROGRAM --sites FOLDER');
  return options;
}

// Builds each project folder under `sitesDir` into its own folder of a fresh temporary folder.
// Returns [{ name, dir, files }]; the caller removes `root` when done.
function buildSites(quorl, sitesDir) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-site-check-'));
  const sites = [];
  for (const name of fs.readdirSync(sitesDir).sort()) {
    const project = path.join(sitesDir, name);
    if (!fs.existsSync(path.join(project, 'project.json'))) continue;
    const out = path.join(root, name);
    try {
      execFileSync(quorl, ['site', 'build', project, '--out', out], {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
      });
    } catch (error) {
      throw new Error(`quorl site build ${name} failed:\n${error.stdout}${error.stderr}`);
    }
    sites.push({ name, dir: out, project, files: filesBelow(out) });
  }
  if (sites.length === 0) throw new Error(`no fixture site under ${sitesDir}`);
  return { root, sites };
}

// The page a built file shows, from the project's manifest: "ru/company/index.html" is the page
// the alias "company" names, "index.html" the entry page, "404.html" the not-found page.
function pageOf(site, file) {
  let manifest = {};
  try {
    manifest = JSON.parse(fs.readFileSync(path.join(site.project, 'project.json'), 'utf8'));
  } catch {
    // No manifest: the defaults below.
  }
  const configuration = (manifest.configurations || []).find((item) => item.kind === 'website') || {};
  const entry = configuration.entry || manifest.entry || 'quorl/main.quorl';
  const pagesDir = path.dirname(entry);
  const entryPage = path.basename(entry, '.quorl');
  const locales = fs.existsSync(path.join(site.project, 'data/strings'))
    ? fs.readdirSync(path.join(site.project, 'data/strings')).map((name) => name.replace(/\.(json|arb)$/, '').replace(/^.*_/, ''))
    : [];
  let address = file.replace(/(^|\/)index\.html$/, '').replace(/\/$/, '');
  const first = address.split('/')[0];
  if (locales.includes(first)) address = address.slice(first.length + 1);
  let page = address === '' ? entryPage : address;
  if (address.endsWith('404.html') || file.endsWith('404.html')) page = '404_notfound';
  else if ((configuration.pages || {})[address]) page = configuration.pages[address];
  return path.join(site.project, pagesDir, `${page}.quorl`);
}

// Whether a page source shows text to a reader: an element of running text with a literal text
// of two letters or more.
function sourceHasText(sourceFile) {
  if (!fs.existsSync(sourceFile)) return false;
  const source = fs.readFileSync(sourceFile, 'utf8');
  return /^\s*(Text|SelectableText|RichText|Markdown)\b[^\n]*['"][^'"\n]*\p{L}{2}/mu.test(source);
}

function removeBuilds(root) {
  fs.rmSync(root, { recursive: true, force: true });
}

const kChromium = process.env.QUORL_CHROMIUM || '/usr/bin/chromium';

// Chromium's sandbox cannot start as root (it refuses to), so only root runs it without one;
// everyone else keeps the sandbox. Background fetches are switched off: the machine has no
// network, and the checks must see only the pages' own requests.
function chromiumLaunchOptions() {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return {
    executablePath: kChromium,
    chromiumSandbox: !root,
    args: ['--disable-gpu', '--disable-quic', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  };
}

// Builds the fixture sites named on the command line, runs `check(browser, site)` on the one
// called `name` in Chromium and exits 1 with the problems it returned, if any.
async function checkOneSite(argv, name, check, passedMessage) {
  const { chromium } = tool('playwright-core');
  const options = argumentsOf(argv);
  const { root, sites } = buildSites(options.quorl, options.sites);
  const browser = await chromium.launch(chromiumLaunchOptions());
  let problems = [];
  try {
    const site = sites.find((candidate) => candidate.name === name);
    if (!site) throw new Error(`the ${name} fixture site is missing`);
    problems = await check(browser, site);
  } finally {
    await browser.close();
    removeBuilds(root);
  }
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) process.exit(1);
  console.log(passedMessage);
}

// Collects what goes wrong on the page: script errors, console errors (the browser's own request
// for /favicon.ico is not the page's) and failed requests.
function watchProblems(page) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.location().url.endsWith('/favicon.ico')) problems.push(`console: ${message.text()} (${message.location().url})`);
  });
  page.on('response', (response) => { if (response.status() >= 400) problems.push(`${response.status()} for ${response.url()}`); });
  return problems;
}

module.exports = {
  tool, toolPath, argumentsOf, buildSites, removeBuilds, filesBelow, pageOf, sourceHasText,
  kChromium, chromiumLaunchOptions, checkOneSite, watchProblems,
};
