// The records runtime with an in-memory storage, the schema's field rules, and the storage reset
// runtime with its site-wide key registry.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const kScripts = path.join(__dirname, '..', '..', 'web_scripts');

function memoryStorage(initial = {}) {
  const items = new Map(Object.entries(initial));
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
    removeItem: (k) => items.delete(k),
    key: (i) => [...items.keys()][i] ?? null,
    get length() { return items.size; },
    items,
  };
}

// The records runtime as a page carries it: the schema, the field conversion over the runtime
// table, then the collections; `now` is the page's clock.
function loadRecords(schema, localStorage, now = () => 1700000000000) {
  const context = vm.createContext({ localStorage, Date: { now } });
  const read = (file) => fs.readFileSync(path.join(kScripts, file), 'utf8');
  vm.runInContext([
    read('runtime_table.js'),
    `var _recSchema = ${JSON.stringify(schema)};`,
    read('records_coerce.js'),
    read('records_runtime.js'),
    'this.api = { R$rec, _recGet, _recBind };',
  ].join('\n'), context);
  return context.api;
}

const plain = (value) => JSON.parse(JSON.stringify(value));

test('two adds in one millisecond get ids that differ in the sequence number', () => {
  const storage = memoryStorage();
  const { R$rec, _recGet } = loadRecords({}, storage);
  const a = R$rec.add('notes', { title: 'a' });
  const b = R$rec.add('notes', { title: 'b' });
  assert.equal(a.id, 'r_1700000000000_0');
  assert.equal(b.id, 'r_1700000000000_1');
  assert.deepEqual(plain(a), { title: 'a', id: a.id, createdAt: 1700000000000, updatedAt: 1700000000000, deletedAt: null });
  assert.equal(_recGet('notes', false).length, 2);
  assert.equal(JSON.parse(storage.getItem('_rec:notes')).length, 2);
  // A caller's own id stays.
  assert.equal(R$rec.add('notes', { id: 'mine' }).id, 'mine');
});

test('stored records are fixed by the schema: types, former names and defaults', () => {
  const storage = memoryStorage({
    '_rec:notes': JSON.stringify([
      { id: '1', count: '12', name: 'Old title', deletedAt: null },
      { id: '2', count: 'abc', title: 'Kept', done: 'true', deletedAt: null },
      'not a record',
    ]),
  });
  const schema = {
    notes: { count: { t: 'number' }, title: { t: 'string', f: 'name' }, done: { t: 'bool', d: false } },
  };
  const { _recGet } = loadRecords(schema, storage);
  const [first, second, third] = plain(_recGet('notes', true));
  assert.deepEqual(first, { id: '1', count: 12, title: 'Old title', deletedAt: null, done: false });
  // A value that cannot be converted stays as it was stored.
  assert.deepEqual(second, { id: '2', count: 'abc', title: 'Kept', done: true, deletedAt: null });
  assert.equal(third, 'not a record');
});

test('an unreadable collection reads as empty, and refused storage keeps records in memory', () => {
  const refusing = {
    getItem: () => { throw new Error('denied'); },
    setItem: () => { throw new Error('denied'); },
    removeItem: () => {}, key: () => null, length: 0,
  };
  const { R$rec, _recGet } = loadRecords({}, refusing);
  assert.deepEqual(plain(_recGet('x', false)), []);
  R$rec.add('x', { v: 1 });
  assert.equal(_recGet('x', false).length, 1);
  const broken = loadRecords({}, memoryStorage({ '_rec:y': '{not json' }));
  assert.deepEqual(plain(broken._recGet('y', false)), []);
});

test('remove is a soft delete that include-deleted readers still see; purge removes for everybody', () => {
  let clock = 1000;
  const { R$rec, _recGet, _recBind } = loadRecords({}, memoryStorage(), () => clock);
  const heard = [];
  _recBind('todo', () => heard.push(_recGet('todo', false).length));
  const a = R$rec.add('todo', { text: 'a' });
  R$rec.add('todo', { text: 'b' });
  clock = 2000;
  const removed = R$rec.remove('todo', a.id);
  assert.equal(removed.deletedAt, 2000);
  assert.equal(removed.updatedAt, 2000);
  assert.equal(_recGet('todo', false).length, 1);
  assert.equal(_recGet('todo', true).length, 2);
  R$rec.purge('todo', a.id);
  assert.equal(_recGet('todo', true).length, 1);
  assert.deepEqual(heard, [1, 2, 1, 1]);
  assert.equal(R$rec.update('todo', 'missing', { text: 'x' }), null);
});

test('update merges, keeps the id and stamps the time; the where forms count what they touch', () => {
  let clock = 10;
  const { R$rec, _recGet } = loadRecords({}, memoryStorage(), () => clock);
  const a = R$rec.add('t', { n: 1 });
  R$rec.add('t', { n: 2 });
  R$rec.add('t', { n: 3 });
  clock = 20;
  const updated = R$rec.update('t', a.id, { n: 5, id: 'other' });
  assert.equal(updated.id, a.id);
  assert.equal(updated.n, 5);
  assert.equal(updated.updatedAt, 20);
  // Only an exact true counts.
  assert.equal(R$rec.removeWhere('t', (r) => (r.n > 2 ? true : 1)), 2);
  assert.equal(R$rec.removeWhere('t', (r) => r.n > 2), 0);
  assert.equal(_recGet('t', false).length, 1);
  assert.equal(R$rec.purgeWhere('t', (r) => r.deletedAt !== null), 2);
  assert.equal(_recGet('t', true).length, 1);
});

test('clearAll empties every collection in storage or in the cache', () => {
  const storage = memoryStorage({ '_rec:a': '[{"id":"1"}]', '_rec:b': '[]', other: 'x' });
  const { R$rec, _recGet } = loadRecords({}, storage);
  R$rec.add('c', {});
  assert.equal(R$rec.clearAll(), 3);
  assert.equal(storage.getItem('_rec:a'), '[]');
  assert.equal(storage.getItem('other'), 'x');
  assert.equal(_recGet('c', true).length, 0);
});

function loadStorageReset(localStorage, defaults, keys, names) {
  const state = {};
  const context = vm.createContext({ localStorage, sessionStorage: memoryStorage(), state });
  vm.runInContext(`${fs.readFileSync(path.join(kScripts, 'storage_reset.js'), 'utf8')}
this.store = _rstoreReset(${JSON.stringify(defaults)}, ${JSON.stringify(keys)}, ${JSON.stringify(names)});
this.store._declare();`, context);
  return { store: context.store, state };
}

test('the storage registry collects every page\'s keys and a reset clears them all', () => {
  const storage = memoryStorage({ theme: 'dark', lang: 'ru' });
  loadStorageReset(storage, { theme: 'light' }, { theme: 'theme_1' }, ['theme']);
  loadStorageReset(storage, { lang: 'en' }, { lang: 'lang_2' }, ['lang']);
  assert.deepEqual(JSON.parse(storage.getItem('#quorl/storageKeys')), ['theme', 'lang']);
  // A page without storage variables still clears the keys other pages declared.
  const bare = loadStorageReset(storage, {}, {}, []);
  assert.equal(bare.store.reset(), 2);
  assert.equal(storage.getItem('theme'), null);
  assert.equal(storage.getItem('lang'), null);
  // The registry only grows.
  assert.deepEqual(JSON.parse(storage.getItem('#quorl/storageKeys')), ['theme', 'lang']);
});

test('clearing a key of this page sets its variable back to the default', () => {
  const storage = memoryStorage({ '#quorl/storageKeys': 'not json', count: '7' });
  const { store, state } = loadStorageReset(storage, { count: 0 }, { count: 'count_0' }, ['count']);
  assert.deepEqual(JSON.parse(storage.getItem('#quorl/storageKeys')), ['count']);
  state.count_0 = 7;
  store.clear('count');
  assert.equal(state.count_0, 0);
  assert.equal(storage.getItem('count'), null);
});
