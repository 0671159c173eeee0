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

module.exports = { tool, toolPath, argumentsOf, buildSites, removeBuilds, filesBelow, pageOf, sourceHasText };
