// The form runtime over a small document: rule lists run in order and the first message shows in
// the field's own error slot; forced messages, unknown rules, the save and clear actions (a value
// may hold colons) and submit, which writes the fields named like page state keys and tells
// every field to save into its Form's variable.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript } = require('./load_script.cjs');

// Elements with attributes, children, a class list and the three selector forms the runtime
// uses: a tag name, "[attribute]" and a comma list of tags.
class Element {
  constructor(tag, attributes = {}, children = []) {
    this.tagName = tag.toUpperCase();
    this.attributes = { ...attributes };
    this.children = [];
    this.parentElement = null;
    this.style = {};
    this.value = attributes.value || '';
    this.textContent = '';
    this.listeners = {};
    const classes = new Set();
    this.classList = { add: (c) => classes.add(c), remove: (c) => classes.delete(c), contains: (c) => classes.has(c) };
    children.forEach((child) => this.append(child));
  }
  append(child) { child.parentElement = this; this.children.push(child); return child; }
  getAttribute(name) { return name in this.attributes ? this.attributes[name] : null; }
  matches(selector) {
    return selector.split(',').map((s) => s.trim()).some((s) => {
      const attribute = /^\[([\w-]+)\]$/.exec(s);
      return attribute ? attribute[1] in this.attributes : this.tagName === s.toUpperCase();
    });
  }
  closest(selector) {
    for (let e = this; e; e = e.parentElement) if (e.matches(selector)) return e;
    return null;
  }
  contains(other) {
    for (let e = other; e; e = e.parentElement) if (e === this) return true;
    return false;
  }
  querySelectorAll(selector) {
    const found = [];
    const walk = (e) => e.children.forEach((c) => { if (c.matches(selector)) found.push(c); walk(c); });
    walk(this);
    return found;
  }
  querySelector(selector) { return this.querySelectorAll(selector)[0] || null; }
  addEventListener(name, fn) { (this.listeners[name] = this.listeners[name] || []).push(fn); }
  dispatchEvent(event) { (this.listeners[event.type] || []).forEach((fn) => fn(event)); }
}

// A field with its own error slot, as text form fields are built.
function field(name, rules, extra = {}) {
  const input = new Element('input', { name, 'data-quorl-rules': JSON.stringify(rules), ...extra });
  const slot = new Element('span', { 'data-quorl-error': '' });
  const box = new Element('div', { 'data-quorl-box': '' }, [input]);
  return { root: new Element('div', { 'data-quorl-field': '' }, [box, new Element('div', {}, [slot])]), input, slot, box };
}

function load() {
  const nick = field('nick', [['isEmpty'], ['minLength', 3, 'At least three letters']]);
  const mail = field('mail', [['email']]);
  const odd = field('odd', [['shout']]);
  const note = new Element('input', { name: 'note' });
  const button = new Element('button');
  const form = new Element('form', {}, [new Element('div', {}, [nick.root, mail.root, note, button])]);
  const document = new Element('html', {}, [form]);
  const state = { nick: '', note: '' };
  const window = {};
  const R$formRules = {
    isEmpty: (v, a) => (v != null && String(v).trim() !== '' ? null : (a[0] ?? 'This field is required')),
    minLength: (v, a) => (v == null || String(v).trim() === '' ? null : [...String(v)].length >= Number(a[0]) ? null : (a[1] ?? 'Value is too short')),
    email: (v, a) => (v == null || String(v).trim() === '' ? null : /^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$/u.test(v) ? null : (a[0] ?? 'Enter a valid email address')),
  };
  class Event { constructor(type) { this.type = type; } }
  const { R$form } = loadScript('form_runtime.js', ['R$form'], { document, state, window, R$formRules, Event });
  return { R$form, form, nick, mail, odd, note, button, state, window };
}

test('the first failing rule speaks in the field\'s own slot; a blank optional field passes', () => {
  const page = load();
  assert.equal(page.R$form.submit(page.form), false);
  // The note field, which has no slot of its own, leaves its neighbour's message alone.
  assert.equal(page.nick.slot.textContent, 'This field is required');
  assert.equal(page.nick.slot.style.display, 'inline');
  assert.ok(page.nick.box.classList.contains('rfield-err'));
  assert.equal(page.mail.slot.textContent, '');
  assert.equal(page.mail.slot.style.display, 'none');
  page.nick.input.value = 'ab';
  page.R$form.submit(page.form);
  assert.equal(page.nick.slot.textContent, 'At least three letters');
  page.nick.input.value = 'abc';
  page.note.value = 'kept';
  assert.equal(page.R$form.submit(page.form), true);
  assert.ok(!page.nick.box.classList.contains('rfield-err'));
  // Fields named like state keys are written; others are not.
  assert.deepEqual({ ...page.state }, { nick: 'abc', note: 'kept' });
  assert.equal('mail' in page.state, false);
});

test('a valid submit tells every field to save into its Form variable; a failing one none', () => {
  const page = load();
  const saved = [];
  for (const input of [page.nick.input, page.mail.input, page.note])
    input.addEventListener('quorl:save', () => saved.push(input.getAttribute('name')));
  assert.equal(page.R$form.submit(page.form), false);
  assert.deepEqual(saved, []);
  page.nick.input.value = 'abc';
  assert.equal(page.R$form.submit(page.form), true);
  assert.deepEqual(saved, ['nick', 'mail', 'note']);
});

test('unknown rules and forced messages are shown, never skipped', () => {
  const page = load();
  page.odd.input.value = 'x';
  assert.equal(page.R$form.check(page.odd.input, {}), 'No such validator: "shout".');
  page.mail.input.attributes['data-quorl-forced'] = 'Taken';
  assert.equal(page.R$form.check(page.mail.input, {}), 'Taken');
});

test('form actions: save keeps the colons of its value, clear empties, submit calls the page action', () => {
  const page = load();
  let heard = 0;
  page.note.addEventListener('input', () => heard++);
  page.R$form.act(page.button, 'form:save:note:a:b:c');
  assert.equal(page.note.value, 'a:b:c');
  assert.equal(heard, 1, 'bound variables hear the new value');
  page.R$form.act(page.button, 'form:clear:note');
  assert.equal(page.note.value, '');
  assert.equal(page.R$form.act(page.button, 'form:unknown'), null);
  assert.equal(page.R$form.act(new Element('button'), 'form:submit'), null, 'outside a form nothing happens');
  page.window.R$act = { 'form:submit': () => 'sent' };
  page.nick.input.value = 'abcd';
  assert.equal(page.R$form.act(page.button, 'form:submit'), 'sent');
});
