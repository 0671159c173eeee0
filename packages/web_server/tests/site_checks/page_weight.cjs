// Page weight of the fixture sites: for every built page, its HTML, the script it carries (inline
// and linked) and its stylesheets, each raw, after `gzip -9` and after `brotli -q 11` (Debian's own
// programs), in one table. The budgets, on raw bytes, fail the check:
//   - a static page (text, Markdown, boxes and pictures, no reactivity) carries no script;
//   - its shared stylesheet, the base every page links, is at most 3 KB;
//   - an interactive page (the counter fixture's) carries at most 30 KB of script;
//   - the icon font cut for a page of 20 icons is under a tenth of the whole font.
// The static page and the page of icons are projects of their own, made here.
//
// usage: node page_weight.cjs --quorl PROGRAM --sites FOLDER --icons STYLED_ICON_FONT
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { argumentsOf, buildSites, removeBuilds } = require('./site_pages.cjs');

const kBaseCssBudget = 3 * 1024;
const kInteractiveScriptBudget = 30 * 1024;
const kIconFontShare = 0.1;

// Sizes of one text or file: raw, gzip -9 and brotli -q 11.
function weigh(bytes) {
  const run = (program, args) => execFileSync(program, args, { input: bytes, maxBuffer: 1 << 28 }).length;
  return { raw: bytes.length, gzip: run('gzip', ['-9', '-c', '-n']), brotli: run('brotli', ['-q', '11', '-c']) };
}

function addWeights(a, b) {
  return { raw: a.raw + b.raw, gzip: a.gzip + b.gzip, brotli: a.brotli + b.brotli };
}

const kNothing = { raw: 0, gzip: 0, brotli: 0 };

// The scripts of a page: the bodies of its inline script elements (JSON data blocks left out)
// and the files its script elements load from the site.
function scriptsOf(html, siteDir) {
  const texts = [];
  const tags = html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g);
  for (const [, attributes, body] of tags) {
    if (/type="application\/(ld\+)?json"/.test(attributes)) continue;
    const source = /\bsrc="(\/[^"]*)"/.exec(attributes);
    if (source) {
      const file = path.join(siteDir, source[1]);
      if (fs.existsSync(file)) texts.push(fs.readFileSync(file));
    } else if (body.trim() !== '') {
      texts.push(Buffer.from(body));
    }
  }
  return texts;
}

function stylesheetsOf(html, siteDir) {
  return [...html.matchAll(/<link\b[^>]*rel="stylesheet"[^>]*href="(\/_css\/[0-9a-f]+\.css)"/g)]
    .map(([, address]) => fs.readFileSync(path.join(siteDir, address)));
}

function kb(bytes) {
  return (bytes / 1024).toFixed(1);
}

function row(cells, widths) {
  return cells.map((cell, i) => String(cell).padStart(widths[i])).join('  ');
}

// Builds a project of one page (its markup) into a fresh folder, with the files given
// (project path to a file to copy); returns the folder of the built site and its remover.
function buildPage(quorl, markup, files = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-page-weight-'));
  const project = path.join(root, 'project');
  fs.mkdirSync(path.join(project, 'quorl'), { recursive: true });
  fs.writeFileSync(path.join(project, 'project.json'), JSON.stringify({
    title: 'Weight', configurations: [{ name: 'site', target: 'web', kind: 'website' }] }));
  for (const [target, source] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(project, target)), { recursive: true });
    fs.copyFileSync(source, path.join(project, target));
  }
  fs.writeFileSync(path.join(project, 'quorl/main.quorl'), markup);
  const out = path.join(root, 'out');
  execFileSync(quorl, ['site', 'build', project, '--out', out], {
    stdio: 'pipe', env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  const html = fs.readFileSync(path.join(out, 'index.html'), 'utf8');
  return { out, html, remove: () => fs.rmSync(root, { recursive: true, force: true }) };
}

const kStaticPage = `Column crossAxisAlignment:stretch
  #web tag:main
  Padding
    #padding all 24
    Text 'A static page' fontSize:32 fontWeight:bold
  Row
    Container width:120 height:80 color:'#3366cc'
    Expanded
      Text 'Boxes, text and a picture, nothing that runs.'
  Markdown text:'## Notes\n\nPlain **Markdown** with [a link](/about) and a list:\n\n- one\n- two\n'
`;

// The static page's script and shared stylesheet.
function staticPageWeights(quorl) {
  const page = buildPage(quorl, kStaticPage);
  try {
    const script = scriptsOf(page.html, page.out).map(weigh).reduce(addWeights, kNothing);
    const sheets = stylesheetsOf(page.html, page.out);
    return { script, baseCss: sheets.length > 0 ? weigh(sheets[0]) : null };
  } finally {
    page.remove();
  }
}

const kIconNames = ['home', 'search', 'menu', 'close', 'settings', 'favorite', 'add', 'delete',
  'edit', 'share', 'person', 'mail', 'phone', 'star', 'info', 'help', 'lock', 'cloud',
  'download', 'upload'];

// A page of 20 Material icons in the styled font: the cut font's size and the whole font's.
function iconFontWeights(quorl, styledFont) {
  const markup = `Row\n${kIconNames.map((name) => `  Icon '${name}'\n`).join('')}`;
  const page = buildPage(quorl, markup, { 'data/icons/MaterialIcons.otf': styledFont });
  try {
    const css = stylesheetsOf(page.html, page.out).map(String).join('');
    const cut = /font-family: 'Material Icons'; src: url\('\/(_fonts\/[^']+)'\)/.exec(css);
    const whole = fs.statSync(styledFont).size;
    return { whole, cut: cut ? fs.statSync(path.join(page.out, cut[1])).size : null };
  } finally {
    page.remove();
  }
}

function main() {
  const options = argumentsOf(process.argv.slice(2));
  if (!options.icons) throw new Error('usage: --quorl PROGRAM --sites FOLDER --icons STYLED_ICON_FONT');
  const { root, sites } = buildSites(options.quorl, options.sites);
  const problems = [];
  const widths = [38, 7, 6, 6, 7, 6, 6, 7, 6, 6];
  console.log(row(['page', 'html', 'gz', 'br', 'script', 'gz', 'br', 'css', 'gz', 'br'], widths));
  try {
    for (const site of sites) {
      for (const file of site.files.filter((name) => name.endsWith('.html') && !name.startsWith('data/'))) {
        const html = fs.readFileSync(path.join(site.dir, file), 'utf8');
        const page = weigh(Buffer.from(html));
        const script = scriptsOf(html, site.dir).map(weigh).reduce(addWeights, kNothing);
        const css = stylesheetsOf(html, site.dir).map(weigh).reduce(addWeights, kNothing);
        const name = `${site.name}/${file}`;
        console.log(row([name, page.raw, page.gzip, page.brotli, script.raw, script.gzip, script.brotli,
          css.raw, css.gzip, css.brotli], widths));
        if (site.name === 'counter' && file === 'index.html' && script.raw > kInteractiveScriptBudget)
          problems.push(`${name}: ${kb(script.raw)} KB of script (budget ${kb(kInteractiveScriptBudget)} KB)`);
      }
    }
  } finally {
    removeBuilds(root);
  }

  const staticPage = staticPageWeights(options.quorl);
  console.log(`static page: ${staticPage.script.raw} bytes of script`);
  if (staticPage.script.raw > 0) problems.push(`the static page carries ${staticPage.script.raw} bytes of script`);
  if (!staticPage.baseCss) {
    problems.push('the static page links no shared stylesheet');
  } else {
    const css = staticPage.baseCss;
    console.log(`base stylesheet: ${css.raw} bytes, ${css.gzip} gzip, ${css.brotli} brotli`);
    if (css.raw > kBaseCssBudget) problems.push(`the base stylesheet is ${kb(css.raw)} KB (budget ${kb(kBaseCssBudget)} KB)`);
  }

  const icons = iconFontWeights(options.quorl, options.icons);
  if (icons.cut === null) {
    problems.push('the icon font of a page of 20 icons is not cut');
  } else {
    const share = icons.cut / icons.whole;
    console.log(`icon font for ${kIconNames.length} icons: ${icons.cut} of ${icons.whole} bytes (${(share * 100).toFixed(2)}%)`);
    if (share >= kIconFontShare) problems.push(`the icon font for 20 icons is ${(share * 100).toFixed(1)}% of the whole font`);
  }
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) process.exit(1);
  console.log('page weights within their budgets');
}

main();
