// Holds the scripts the compiler writes into a page (the inline page script and the handlers in
// event attributes) to what every browser the pages support runs: Node's own parser
// (`node --check`), acorn at ES2020 and ESLint's no-undef and no-redeclare with the browser
// globals and the globals the page's own pieces define on `window`.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { tool } = require('./site_pages.cjs');

const acorn = tool('acorn');
const { Linter } = tool('eslint');
const globals = tool('globals');

// Names the page's own pieces define as window properties or in a script of their own beside the
// page script (the locale runtime, the page data, the action table, the SVG runtime), read as
// plain names. A script that declares one of them is no redeclaration: no-redeclare looks at the
// script's own declarations only.
const kPageGlobals = {
  R$svg: 'readonly',
  QUORL_DATA: 'readonly',
  QUORL_PREFIX: 'readonly',
  QUORL_LOCALES: 'readonly',
  quorlSetLocale: 'readonly',
  R$act: 'readonly',
  R$form: 'readonly',
  R$embed: 'readonly',
  R$analytics: 'readonly',
  R$consent: 'readonly',
};

const linter = new Linter({ configType: 'flat' });

function lintConfig(handler) {
  return [{
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: 'script',
      globals: { ...globals.browser, ...kPageGlobals },
      parserOptions: { ecmaFeatures: { globalReturn: handler } },
    },
    rules: { 'no-undef': 'error', 'no-redeclare': ['error', { builtinGlobals: false }] },
  }];
}

// The findings of acorn (ES2020) and ESLint on one script, as texts. `handler`: an event
// attribute's body, where `return` ends the handler.
function lintPageScript(text, handler) {
  const found = [];
  try {
    acorn.parse(text, { ecmaVersion: 2020, sourceType: 'script', allowReturnOutsideFunction: handler });
  } catch (error) {
    found.push(['acorn', `ES2020: ${error.message}`]);
  }
  for (const message of linter.verify(text, lintConfig(handler), { filename: 'page.js' })) {
    found.push(['eslint', `${message.line}:${message.column} ${message.ruleId || 'parse'}: ${message.message}`]);
  }
  return found;
}

// Node's parser over many scripts: each is written to its own file of a temporary folder and
// given to `node --check`. An event handler is wrapped in a function, as the browser runs it.
// Returns [index, message] for every script Node refuses.
function nodeCheckScripts(scripts) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-node-check-'));
  const refused = [];
  try {
    scripts.forEach(({ text, handler }, index) => {
      const file = path.join(dir, `s${index}.js`);
      fs.writeFileSync(file, handler ? `(function (event) {\n${text}\n});\n` : text);
      const run = spawnSync(process.execPath, ['--check', file], { encoding: 'utf8' });
      if (run.status !== 0) refused.push([index, (run.stderr || run.stdout || `exit ${run.status}`).trim()]);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return refused;
}

// Each of the three must still refuse a known fault, so that a tool that silently stopped
// checking cannot pass every page. Throws when one no longer does.
function checkTheScriptCheckers() {
  const failures = [];
  const es2021 = lintPageScript('var a = null; a ??= 1;', false);
  if (!es2021.some(([name]) => name === 'acorn')) failures.push('acorn accepts ES2021 logical assignment');
  const undefinedName = lintPageScript('missingName();', false);
  if (!undefinedName.some(([name, message]) => name === 'eslint' && message.includes('no-undef'))) {
    failures.push('ESLint no longer reports an undefined name');
  }
  const twice = lintPageScript('var a = 1; var a = 2; window.a = a;', false);
  if (!twice.some(([name, message]) => name === 'eslint' && message.includes('no-redeclare'))) {
    failures.push('ESLint no longer reports a redeclared name');
  }
  if (lintPageScript('return event.type;', true).length > 0) {
    failures.push('a handler body with return is refused');
  }
  if (nodeCheckScripts([{ text: 'var = ;', handler: false }]).length !== 1) failures.push('node --check accepts a syntax error');
  if (failures.length > 0) throw new Error(`the script checkers no longer report known faults: ${failures.join('; ')}`);
}

module.exports = { lintPageScript, nodeCheckScripts, checkTheScriptCheckers };
