// Loads a browser-side fragment of web_scripts/ into a fresh context, with the browser globals a
// test gives, and returns the names it asks for.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const kScripts = path.join(__dirname, '..', '..', 'web_scripts');

function loadScript(file, names, globals = {}) {
  const context = vm.createContext({ console, ...globals });
  if (!context.window) context.window = context;
  const text = fs.readFileSync(path.join(kScripts, file), 'utf8');
  const exported = names.map((name) => `${name}: typeof ${name} === 'undefined' ? undefined : ${name}`).join(', ');
  vm.runInContext(`${text}\n;this.__exports = { ${exported} };`, context);
  return context.__exports;
}

module.exports = { loadScript };
