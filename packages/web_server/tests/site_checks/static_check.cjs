// Checks every page, stylesheet and script of the fixture sites with the tools web developers use:
// the Nu HTML checker on every page and stylesheet file; html-validate (its recommended rules) on
// every page; css-tree on every declaration of every stylesheet (the `_css/` files, `<style>`
// elements and `style` attributes); acorn on every script (`.js` files, inline scripts and event
// handler attributes), and the page scripts and handlers the compiler writes also by acorn at
// ES2020, ESLint (no-undef, no-redeclare) and node --check; JSON.parse on JSON scripts; every local link and its fragment must open a
// built page and an element of it. Each tool is first shown to report a planted fault. Any
// finding not in allowlist.json fails the run.
//
// allowlist.json holds entries with a "reason": { "tool": "html-validate", "rule": NAME } switches
// a rule off; { "tool": TOOL, "match": TEXT } forgives that tool's findings whose message holds TEXT.
//
//   node static_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { tool, argumentsOf, buildSites, removeBuilds } = require('./site_pages.cjs');
const { lintPageScript, nodeCheckScripts, checkTheScriptCheckers } = require('./page_script_lint.cjs');

const { HtmlValidate, Parser } = tool('html-validate');
const csstree = tool('css-tree');
const acorn = tool('acorn');

// Where scripts/install-deps.sh puts the Nu HTML checker.
const kNuCheckerJar = '/opt/quorl/vnu/node_modules/vnu-jar/build/dist/vnu.jar';

const allowlist = JSON.parse(fs.readFileSync(path.join(__dirname, 'allowlist.json'), 'utf8'));

// The characters references the compiler writes in attribute values.
function decodeAttribute(value) {
  return value.replace(/&(#x[0-9a-f]+|#[0-9]+|amp|quot|apos|lt|gt);/gi, (whole, name) => {
    const lower = name.toLowerCase();
    if (lower.startsWith('#x')) return String.fromCodePoint(parseInt(lower.slice(2), 16));
    if (lower.startsWith('#')) return String.fromCodePoint(parseInt(lower.slice(1), 10));
    return { amp: '&', quot: '"', apos: "'", lt: '<', gt: '>' }[lower];
  });
}

class Findings {
  constructor() {
    this.errors = [];
    this.allowed = new Map();
    this.counts = { pages: 0, stylesheets: 0, declarations: 0, scripts: 0 };
    // The scripts the compiler wrote into pages, for one pass of node --check at the end.
    this.pageScripts = [];
  }

  add(toolName, where, message) {
    const entry = allowlist.find((item) => item.tool === toolName && item.match && message.includes(item.match));
    if (entry) {
      this.allowed.set(entry.match, (this.allowed.get(entry.match) || 0) + 1);
      return;
    }
    this.errors.push(`${where}: [${toolName}] ${message}`);
  }
}

// Every declaration must parse and match the property's (or the at-rule descriptor's) grammar.
// css-tree cannot match values that hold var(); those are checked for syntax only.
function checkCss(text, context, where, findings) {
  const ast = csstree.parse(text, {
    context,
    positions: true,
    onParseError(error) {
      findings.add('css-tree', `${where}:${error.line}:${error.column}`, `parse error: ${error.formattedMessage || error.message}`);
    },
  });
  csstree.walk(ast, {
    visit: 'Declaration',
    enter(node) {
      findings.counts.declarations += 1;
      if (node.property.startsWith('--')) return;
      const atrule = this.atrule ? csstree.lexer.getAtrule(this.atrule.name) : null;
      const match = atrule && atrule.descriptors
        ? csstree.lexer.matchAtruleDescriptor(this.atrule.name, node.property, node.value)
        : csstree.lexer.matchDeclaration(node);
      if (match.error && !/var\(\) is not supported/.test(match.error.message)) {
        const line = node.loc ? `:${node.loc.start.line}:${node.loc.start.column}` : '';
        findings.add('css-tree', `${where}${line}`, `${node.property}: ${csstree.generate(node.value)} — ${match.error.message}`);
      }
    },
  });
  csstree.walk(ast, {
    visit: 'Atrule',
    enter(node) {
      if (!node.prelude) return;
      const match = csstree.lexer.matchAtrulePrelude(node.name, node.prelude);
      if (match.error) findings.add('css-tree', where, `@${node.name} ${csstree.generate(node.prelude)} — ${match.error.message}`);
    },
  });
}

function checkScript(text, sourceType, where, findings, options = {}) {
  findings.counts.scripts += 1;
  try {
    acorn.parse(text, { ecmaVersion: 'latest', sourceType, ...options });
  } catch (error) {
    findings.add('acorn', where, error.message);
  }
}

// A script the compiler wrote into the page (its page script or an event handler) is also held
// to ES2020 and to ESLint, and later given to node --check.
function checkPageScript(text, where, findings, handler) {
  for (const [toolName, message] of lintPageScript(text, handler)) findings.add(toolName, where, message);
  findings.pageScripts.push({ text, handler, where });
}

function nodeCheckPageScripts(findings) {
  for (const [index, message] of nodeCheckScripts(findings.pageScripts)) {
    findings.add('node --check', findings.pageScripts[index].where, message);
  }
}

const kJavaScriptTypes = new Set(['', 'text/javascript', 'application/javascript', 'module']);
const kJsonTypes = new Set(['application/json', 'application/ld+json', 'importmap']);

// The inline styles and scripts of one page, and the files it links, through html-validate's DOM.
function checkPageContent(parser, html, where, site, findings, moduleFiles, built) {
  const root = parser.parseHtml(html);
  for (const style of root.querySelectorAll('style')) {
    findings.counts.stylesheets += 1;
    checkCss(style.textContent, 'stylesheet', `${where} <style>`, findings);
  }
  for (const element of root.querySelectorAll('*')) {
    for (const attribute of element.attributes) {
      const name = attribute.key.toLowerCase();
      const value = typeof attribute.value === 'string' ? decodeAttribute(attribute.value) : null;
      if (value === null) continue;
      if (name === 'style') {
        checkCss(value, 'declarationList', `${where} <${element.tagName} style>`, findings);
      } else if (name.startsWith('on')) {
        checkScript(value, 'script', `${where} <${element.tagName} ${name}>`, findings, { allowReturnOutsideFunction: true });
        checkPageScript(value, `${where} <${element.tagName} ${name}>`, findings, true);
      }
    }
  }
  for (const script of root.querySelectorAll('script')) {
    const type = (script.getAttributeValue('type') || '').trim().toLowerCase();
    const src = script.getAttributeValue('src');
    if (src) {
      const local = localFile(src, where, site, findings);
      if (local && type === 'module') moduleFiles.add(local);
      continue;
    }
    const text = script.textContent;
    if (kJsonTypes.has(type)) {
      findings.counts.scripts += 1;
      try {
        JSON.parse(text);
      } catch (error) {
        findings.add('json', `${where} <script type=${type}>`, error.message);
      }
    } else if (kJavaScriptTypes.has(type)) {
      checkScript(text, type === 'module' ? 'module' : 'script', `${where} <script>`, findings);
      if (type !== 'module') checkPageScript(text, `${where} <script>`, findings, false);
    } else {
      findings.add('html', where, `script of unknown type "${type}" is not checked`);
    }
  }
  // A page names itself once and has its main landmark: what screen readers jump to first.
  // (Only the pages the build made; HTML files of the project are copied as they are.)
  if (built) {
    const headings = root.querySelectorAll('h1').length;
    if (headings !== 1) findings.add('html', where, `${headings} <h1> elements, not one`);
    const mains = root.querySelectorAll('main').length;
    if (mains !== 1) findings.add('html', where, `${mains} <main> elements, not one`);
  }
  // A button without a type submits the form around it: a page reload the author never asked for.
  for (const button of root.querySelectorAll('form button')) {
    if (!button.hasAttribute('type')) findings.add('html', where, '<button> without a type inside a <form>');
  }
  for (const link of root.querySelectorAll('link')) {
    const rel = (link.getAttributeValue('rel') || '').toLowerCase().split(/\s+/);
    if (rel.includes('stylesheet')) localFile(link.getAttributeValue('href') || '', where, site, findings);
  }
  // Links and their fragments are checked once every page's ids are known.
  const links = [];
  for (const anchor of root.querySelectorAll('a[href]')) links.push(decodeAttribute(anchor.getAttributeValue('href') || ''));
  const ids = new Set(root.querySelectorAll('[id]').map((element) => decodeAttribute(element.getAttributeValue('id'))));
  return { links, ids };
}

// The built page a site address opens ("/a/" and "/a" give "a/index.html"), or null.
function pageFileOf(pathPart, site) {
  const relative = pathPart.replace(/^\/+/, '');
  for (const candidate of [relative, `${relative.replace(/\/$/, '')}/index.html`.replace(/^\//, '')]) {
    if (site.files.includes(candidate)) return candidate;
  }
  return null;
}

// Every local link of every page must open a built file, and its fragment an element of that page.
function checkLinks(site, pages, findings) {
  for (const [file, page] of pages) {
    for (const href of page.links) {
      if (/^[a-z][a-z0-9+.-]*:/i.test(href) || href.startsWith('//')) continue;
      const [pathPart, fragment] = href.split('#');
      let target = file;
      if (pathPart !== '') {
        let decoded;
        try {
          decoded = decodeURIComponent(pathPart.split('?')[0]);
        } catch {
          findings.add('links', `${site.name}/${file}`, `link ${href} is not a valid address`);
          continue;
        }
        const absolute = decoded.startsWith('/') ? decoded : path.posix.join('/', path.posix.dirname(file), decoded);
        target = pageFileOf(absolute, site);
        if (!target) {
          findings.add('links', `${site.name}/${file}`, `link ${href} opens nothing the build wrote`);
          continue;
        }
      }
      if (fragment && target.endsWith('.html') && !(pages.get(target) || { ids: new Set() }).ids.has(decodeURIComponent(fragment))) {
        findings.add('links', `${site.name}/${file}`, `link ${href}: no element with the id "${fragment}" on ${target}`);
      }
    }
  }
}

// A root-relative address on the site must name a file the build wrote. Returns that file.
function localFile(address, where, site, findings) {
  if (!address.startsWith('/') || address.startsWith('//')) return null;
  const file = decodeURIComponent(address.split(/[?#]/)[0]).replace(/^\/+/, '');
  if (!site.files.includes(file)) {
    findings.add('html', where, `links ${address}, which the build did not write`);
    return null;
  }
  return file;
}

async function checkSite(site, findings) {
  const validator = new HtmlValidate({ extends: ['html-validate:recommended'], rules: ruleOverrides() });
  const moduleFiles = new Set();
  const pages = new Map();
  for (const file of site.files.filter((name) => name.endsWith('.html'))) {
    const where = `${site.name}/${file}`;
    const html = fs.readFileSync(path.join(site.dir, file), 'utf8');
    findings.counts.pages += 1;
    const report = await validator.validateString(html, where);
    for (const result of report.results) {
      for (const message of result.messages) {
        if (message.severity < 2) continue;
        findings.add('html-validate', `${where}:${message.line}:${message.column}`, `${message.ruleId}: ${message.message}`);
      }
    }
    const parser = new Parser(validator.getConfigForSync(where));
    const built = /(^|\/)(index|404)\.html$/.test(file);
    pages.set(file, checkPageContent(parser, html, where, site, findings, moduleFiles, built));
  }
  checkLinks(site, pages, findings);
  for (const file of site.files.filter((name) => name.endsWith('.css'))) {
    findings.counts.stylesheets += 1;
    checkCss(fs.readFileSync(path.join(site.dir, file), 'utf8'), 'stylesheet', `${site.name}/${file}`, findings);
  }
  for (const file of site.files.filter((name) => name.endsWith('.js') || name.endsWith('.mjs'))) {
    const sourceType = moduleFiles.has(file) || file.endsWith('.mjs') ? 'module' : 'script';
    checkScript(fs.readFileSync(path.join(site.dir, file), 'utf8'), sourceType, `${site.name}/${file}`, findings);
  }
}

// html-validate rules switched off by allowlist entries of the form { "tool": "html-validate",
// "rule": ... }: the rule is off for every page.
function ruleOverrides() {
  // Every linked stylesheet and script carries its integrity, whatever its origin.
  const rules = { 'require-sri': ['error', { target: 'all' }] };
  for (const entry of allowlist) {
    if (entry.tool === 'html-validate' && entry.rule) rules[entry.rule] = 'off';
  }
  return rules;
}

// A page with a known fault (a block inside a paragraph) that the Nu checker must report, so that a
// checker that silently stopped checking cannot pass every page.
const kNuProbe = '<!DOCTYPE html><html lang="en"><head><title>probe</title></head><body><p><div></div></p></body></html>\n';

// One run of the Nu HTML checker over every page and stylesheet file of every site and the probe
// page (one Java start).
function runNuChecker(root, sites, findings) {
  if (!fs.existsSync(kNuCheckerJar)) throw new Error(`${kNuCheckerJar} is missing (scripts/install-deps.sh installs it)`);
  const probe = path.join(root, 'nu-probe.html');
  fs.writeFileSync(probe, kNuProbe);
  const files = sites.flatMap((site) => site.files.filter((file) => /\.(html|css)$/.test(file)).map((file) => path.join(site.dir, file)));
  files.push(probe);
  const run = spawnSync('java', ['-jar', kNuCheckerJar, '--errors-only', '--also-check-css', '--format', 'gnu', ...files], { encoding: 'utf8' });
  if (run.error) throw new Error(`java could not run the Nu HTML checker: ${run.error.message}`);
  const lines = `${run.stdout}${run.stderr}`.split('\n').filter((line) => line.trim());
  let probeFindings = 0;
  for (const line of lines) {
    const match = /^"file:([^"]+)":([^:]*): (.*)$/.exec(line);
    if (match && match[1] === probe) {
      probeFindings += 1;
      continue;
    }
    const where = match ? `${path.relative(root, match[1])}:${match[2]}` : 'vnu';
    findings.add('vnu', where, match ? match[3] : line);
  }
  if (run.status !== 0 && lines.length === 0) findings.add('vnu', 'vnu', `the checker failed with exit code ${run.status}`);
  if (probeFindings === 0) findings.add('vnu', 'vnu', 'the checker no longer reports the known fault of the probe page');
}

// Each tool must still report a known fault, so that a tool that silently stopped checking (a
// changed API, a missing grammar) cannot pass every page.
async function checkTheCheckers() {
  checkTheScriptCheckers();
  const probe = new Findings();
  checkCss('a { width: 10pz; color: red }', 'stylesheet', 'probe.css', probe);
  checkCss('color: nonsense-colour', 'declarationList', 'probe style', probe);
  checkScript('var = ;', 'script', 'probe.js', probe);
  const validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
  const report = await validator.validateString('<!DOCTYPE html><html lang="en"><head><title>x</title></head><body><p><div></div></p></body></html>', 'probe.html');
  const htmlErrors = report.results.flatMap((result) => result.messages).length;
  if (probe.errors.length !== 3 || htmlErrors === 0) {
    throw new Error(`the checkers no longer report known faults:\n${probe.errors.join('\n')}\n(html-validate: ${htmlErrors})`);
  }
}

async function main() {
  const options = argumentsOf(process.argv.slice(2));
  await checkTheCheckers();
  const { root, sites } = buildSites(options.quorl, options.sites);
  const findings = new Findings();
  try {
    for (const site of sites) await checkSite(site, findings);
    runNuChecker(root, sites, findings);
    nodeCheckPageScripts(findings);
  } finally {
    removeBuilds(root);
  }
  const { pages, stylesheets, declarations, scripts } = findings.counts;
  console.log(`checked ${sites.length} sites: ${pages} pages, ${stylesheets} stylesheets, ${declarations} declarations, ${scripts} scripts`
    + ` (${findings.pageScripts.length} page scripts and handlers also by ES2020, ESLint and node --check)`);
  for (const [match, count] of findings.allowed) console.log(`allowed (allowlist.json) ${count}× ${match}`);
  if (pages === 0) findings.errors.push('no page was built');
  for (const error of findings.errors) console.error(error);
  if (findings.errors.length > 0) {
    console.error(`${findings.errors.length} findings`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
