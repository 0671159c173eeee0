// The data runtimes of a page: the response cache, the HTTP data client with its debounce and
// its statuses, and the session client in bearer and cookie transport, each loaded alone with a
// fake fetch, an in-memory storage and Node's own timers.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript } = require('./load_script.cjs');

function memoryStorage() {
  const items = new Map();
  return {
    items,
    get length() { return items.size; },
    key: (i) => Array.from(items.keys())[i] ?? null,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
    removeItem: (k) => items.delete(k),
  };
}

// A fetch that answers from a table of path -> (request) => [status, body]; records the calls.
function fakeFetch(routes) {
  const calls = [];
  const fetch = async (address, init = {}) => {
    calls.push({ address, init });
    const route = routes[address.split('?')[0]];
    if (!route) throw new TypeError('Failed to fetch');
    const [status, body] = await route(init, address);
    const text = typeof body === 'string' ? body : JSON.stringify(body);
    return { status, text: async () => text, json: async () => JSON.parse(text) };
  };
  return { fetch, calls };
}

const plain = (v) => JSON.parse(JSON.stringify(v));
const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

test('R$hcache keeps answers per address for a day and drops only its own keys', () => {
  const localStorage = memoryStorage();
  const { R$hcache } = loadScript('http_cache.js', ['R$hcache'], { localStorage });
  const key = R$hcache.key('GET', '/a', null);
  assert.equal(key, '_hcache_GET:/a');
  assert.equal(R$hcache.key('POST', '/a', { q: 1 }), '_hcache_POST:/a\u0000{"q":1}');
  assert.equal(R$hcache.set(key, '/a', [1, 2]), true);
  assert.deepEqual(JSON.parse(JSON.stringify(R$hcache.get(key, '/a'))), [1, 2]);
  // An entry written for another address under the same key is not used.
  assert.equal(R$hcache.get(key, '/b'), null);
  localStorage.setItem('_hcache_GET:/old', JSON.stringify({ u: '/old', b: 1, t: Date.now() - 86400001 }));
  assert.equal(R$hcache.get('_hcache_GET:/old', '/old'), null);
  localStorage.setItem('_hcache_GET:/bad', '{not json');
  assert.equal(R$hcache.get('_hcache_GET:/bad', '/bad'), null);
  localStorage.setItem('mine', 'kept');
  assert.equal(R$hcache.drop(), 3);
  assert.equal(localStorage.getItem('mine'), 'kept');
  assert.equal(localStorage.length, 1);
});

test('R$hcache sweeps a full storage, then gives up quietly', () => {
  const localStorage = memoryStorage();
  let room = 1;
  const setItem = localStorage.setItem;
  localStorage.setItem = (k, v) => {
    if (k.startsWith('_hcache_') && localStorage.items.size >= room) throw new Error('QuotaExceededError');
    setItem(k, v);
  };
  const { R$hcache } = loadScript('http_cache.js', ['R$hcache'], { localStorage });
  setItem('_hcache_GET:/fresh', JSON.stringify({ u: '/fresh', b: 1, t: Date.now() }));
  // Nothing stale to sweep: every entry goes, and the new one fits.
  assert.equal(R$hcache.set('_hcache_GET:/new', '/new', 2), true);
  assert.equal(localStorage.getItem('_hcache_GET:/fresh'), null);
  room = 0;
  assert.equal(R$hcache.set('_hcache_GET:/none', '/none', 3), false);
  const cyclic = {};
  cyclic.self = cyclic;
  assert.equal(R$hcache.set('_hcache_GET:/c', '/c', cyclic), false);
});

function httpClient(routes, config, globals = {}) {
  const localStorage = globals.localStorage || memoryStorage();
  const { fetch, calls } = fakeFetch(routes);
  const location = { href: 'https://site.example/page', origin: 'https://site.example' };
  const context = { fetch, localStorage, location, URL, setTimeout, clearTimeout };
  const cache = loadScript('http_cache.js', ['R$hcache'], context);
  const { _hheaders } = loadScript('request_headers.js', ['_hheaders'],
    { ...context, _rhdr: { Authorization: 'Bearer t' }, _rhdrOrigins: ['https://api.example'] });
  const { _hclient } = loadScript('http_data.js', ['_hclient'], { ...context, R$hcache: cache.R$hcache });
  const out = { data: null, loaded: false, error: null, errorData: undefined, status: null, pending: false };
  const seen = [];
  const setter = (name) => (v) => { out[name] = v; seen.push([name, v]); };
  const client = _hclient({
    url: () => out.address || '/items', method: 'GET', body: null, cache: false, ms: 40, immediate: true,
    headers: _hheaders, data: setter('data'), loaded: setter('loaded'), error: setter('error'),
    errorData: setter('errorData'), status: setter('status'), pending: setter('pending'),
    getData: () => out.data, ...config,
  });
  return { client, calls, out, seen, localStorage, _hheaders };
}

test('a watch without immediate fetches only after a change, and three quick changes ask once', async () => {
  const { client, calls, out } = httpClient({ '/items': async () => [200, [1]] }, { immediate: false });
  client.changed();
  await settle();
  assert.equal(calls.length, 0, 'nothing on load');
  assert.equal(out.pending, false);
  out.address = '/items?q=a';
  client.changed();
  assert.equal(out.pending, true, 'pending from the first change');
  client.changed();
  client.changed();
  await new Promise((resolve) => setTimeout(resolve, 80));
  assert.equal(calls.length, 1);
  assert.equal(out.pending, false);
  assert.deepEqual(JSON.parse(JSON.stringify(out.data)), [1]);
  assert.equal(out.loaded, true);
});

test('a 404 fills status, errorData and error and keeps the data', async () => {
  const { client, out } = httpClient({ '/items': async () => [404, { reason: 'gone' }] });
  out.data = ['old'];
  await client.fetch();
  assert.equal(out.status, 404);
  assert.deepEqual(JSON.parse(JSON.stringify(out.errorData)), { reason: 'gone' });
  assert.equal(out.error, 'Error: HttpData: HTTP 404');
  assert.equal(out.loaded, true);
  assert.deepEqual(out.data, ['old']);
  // A body that is not JSON leaves errorData empty; a network failure names the error.
  const broken = httpClient({ '/items': async () => [500, '<html>'] });
  await broken.client.fetch();
  assert.equal(broken.out.errorData, null);
  // A success whose body is not JSON is an error too, and keeps the data shown before.
  const garbled = httpClient({ '/items': async () => [200, '{"half":'] });
  garbled.out.data = ['old'];
  await garbled.client.fetch();
  assert.match(garbled.out.error, /JSON/);
  assert.deepEqual(garbled.out.data, ['old']);
  assert.equal(garbled.out.status, 200);
  const offline = httpClient({});
  await offline.client.fetch();
  assert.match(offline.out.error, /Failed to fetch/);
});

test('the cached answer shows first while the data is empty, then the network replaces it', async () => {
  const localStorage = memoryStorage();
  let answer;
  const slow = new Promise((resolve) => { answer = resolve; });
  const { client, out, seen } = httpClient({ '/items': () => slow }, { cache: true }, { localStorage });
  localStorage.setItem('_hcache_GET:/items', JSON.stringify({ u: '/items', b: ['cached'], t: Date.now() }));
  const done = client.fetch();
  await settle();
  assert.deepEqual(plain(out.data), ['cached']);
  assert.equal(out.loaded, true);
  answer([200, ['fresh']]);
  await done;
  assert.deepEqual(JSON.parse(JSON.stringify(out.data)), ['fresh']);
  assert.deepEqual(JSON.parse(localStorage.getItem('_hcache_GET:/items')).b, ['fresh']);
  assert.equal(seen.filter(([name]) => name === 'data').length, 2);
});

test('a slow earlier answer never replaces a newer one', async () => {
  const answers = [];
  const { client, out } = httpClient({ '/items': () => new Promise((resolve) => answers.push(resolve)) });
  const first = client.fetch();
  const second = client.fetch();
  await settle();
  answers[1]([200, ['new']]);
  await second;
  answers[0]([200, ['old']]);
  await first;
  assert.deepEqual(JSON.parse(JSON.stringify(out.data)), ['new']);
  assert.equal(out.pending, false);
});

test('a server that does not answer in time ends in the error state, never pending', async () => {
  const { client, out } = httpClient({ '/items': () => new Promise(() => {}) }, { timeoutMs: 30 });
  await client.fetch();
  assert.equal(out.error, 'Error: HttpData: no answer in 30 ms');
  assert.equal(out.loaded, true);
  assert.equal(out.pending, false);
  const hanging = session({ timeoutMs: 30, signedOutRoute: null }, { '/me': () => new Promise(() => {}) });
  storePair(hanging.localStorage);
  await hanging.S.start();
  assert.equal(hanging.S.status, 'signedOut');
  assert.equal(hanging.S.pending, false);
  assert.equal(hanging.localStorage.getItem('_sess:session:a'), 'A1', 'no answer keeps the pair');
});

test('request headers go to the own origin and the listed ones only', () => {
  const { _hheaders } = httpClient({}, {});
  assert.deepEqual(plain(_hheaders('/api/x')), { Authorization: 'Bearer t' });
  assert.deepEqual(plain(_hheaders('https://api.example/x')), { Authorization: 'Bearer t' });
  assert.deepEqual(plain(_hheaders('https://tracker.example/x')), {});
  assert.deepEqual(plain(_hheaders('http://site.example/x')), {}, 'another scheme is another origin');
});

// A session runtime over a shared storage; `routes` answer its requests. Returns the session, the
// requests it made, where it navigated and how often it emptied the response cache.
function session(config, routes, shared = {}) {
  const localStorage = shared.localStorage || memoryStorage();
  const { fetch, calls } = fakeFetch(routes);
  const navigations = [];
  const purges = [];
  const globals = {
    fetch, localStorage, setTimeout, clearTimeout,
    document: { cookie: shared.cookie || '' },
    location: { pathname: '/account', assign: (to) => navigations.push(to) },
    navigator: shared.navigator || {},
    QUORL_PREFIX: '/en',
  };
  const { _rsess } = loadScript('session_runtime.js', ['_rsess'], globals);
  const S = _rsess({
    key: 'session', baseUrl: '', loginPath: '/login', refreshPath: '/refresh', mePath: '/me',
    logoutPath: '/logout', accessField: 'access_token', refreshField: 'refresh_token',
    expiresField: 'expires_in', refreshRotates: true, signedOutRoute: '/signin', transport: 'bearer',
    csrfCookie: 'csrf', purge: () => purges.push(1), ...config,
  });
  const statuses = [];
  S.onChange = () => { if (statuses[statuses.length - 1] !== S.status) statuses.push(S.status); };
  return { S, calls, navigations, purges, localStorage, statuses };
}

function storePair(storage, { expiresIn, user = { name: 'Ann' } } = {}) {
  storage.setItem('_sess:session:a', 'A1');
  storage.setItem('_sess:session:r', 'R1');
  if (expiresIn !== undefined) storage.setItem('_sess:session:e', String(Date.now() + expiresIn));
  storage.setItem('_sess:session:u', JSON.stringify(user));
}

test('a pair with more than 30 s left signs in at once; 20 s left refreshes first', async () => {
  const far = session({}, {});
  storePair(far.localStorage, { expiresIn: 600000 });
  await far.S.start();
  assert.equal(far.S.status, 'signedIn');
  assert.equal(far.S.user.name, 'Ann');
  assert.equal(far.S.accessToken, 'A1');
  assert.equal(far.calls.length, 0);

  const near = session({}, {
    '/refresh': async (init) => {
      assert.deepEqual(JSON.parse(init.body), { refresh_token: 'R1' });
      assert.equal(init.headers.Authorization, undefined);
      return [200, { access_token: 'A2', refresh_token: 'R2', expires_in: 3600 }];
    },
  });
  storePair(near.localStorage, { expiresIn: 20000 });
  await near.S.start();
  assert.deepEqual(near.calls.map((c) => c.address), ['/refresh']);
  assert.deepEqual(near.statuses, ['checking', 'signedIn']);
  assert.equal(near.S.accessToken, 'A2');
  assert.equal(near.localStorage.getItem('_sess:session:r'), 'R2');
  assert.ok(Number(near.localStorage.getItem('_sess:session:e')) > Date.now() + 3500000);
});

test('a refresh refused with 401 clears the four keys and redirects; 403 keeps them', async () => {
  const refused = session({}, { '/refresh': async () => [401, {}] });
  storePair(refused.localStorage, { expiresIn: 1000 });
  refused.localStorage.setItem('other', 'kept');
  await refused.S.start();
  assert.equal(refused.S.status, 'signedOut');
  assert.equal(refused.S.error, 'refreshRejected');
  assert.deepEqual(Array.from(refused.localStorage.items.keys()), ['other']);
  assert.deepEqual(refused.navigations, ['/en/signin']);
  assert.equal(refused.purges.length, 1);

  const blocked = session({}, { '/refresh': async () => [403, {}] });
  storePair(blocked.localStorage, { expiresIn: 1000 });
  await blocked.S.start();
  assert.equal(blocked.S.error, 'accountBlocked');
  assert.equal(blocked.localStorage.getItem('_sess:session:a'), 'A1');
  assert.equal(blocked.localStorage.getItem('_sess:session:r'), 'R1');
  assert.deepEqual(blocked.navigations, [], 'a 403 never redirects by itself');

  const down = session({}, {});
  storePair(down.localStorage, { expiresIn: 1000 });
  await down.S.start();
  assert.equal(down.S.error, 'refreshUnavailable');
  assert.equal(down.localStorage.getItem('_sess:session:r'), 'R1');
});

test('without rotation a refresh that carries only the access token keeps the old refresh token', async () => {
  const s = session({ refreshRotates: false }, { '/refresh': async () => [200, { access_token: 'A2' }] });
  storePair(s.localStorage, { expiresIn: 5000 });
  await s.S.start();
  assert.equal(s.S.status, 'signedIn');
  assert.equal(s.localStorage.getItem('_sess:session:a'), 'A2');
  assert.equal(s.localStorage.getItem('_sess:session:r'), 'R1');
  // Without a stated lifetime the pair has no expiry.
  assert.equal(s.localStorage.getItem('_sess:session:e'), null);
});

test('sign-in stores the pair, empties the cache and asks who signed in; no lifetime, no expiry', async () => {
  const s = session({}, {
    '/login': async (init) => {
      assert.equal(init.headers['Content-Type'], 'application/json');
      return [200, { access_token: 'A9', refresh_token: 'R9' }];
    },
    '/me': async (init) => {
      assert.equal(init.headers.Authorization, 'Bearer A9');
      return [200, { name: 'Bob' }];
    },
  });
  s.localStorage.setItem('_sess:session:e', '1');
  await s.S.start();
  assert.equal(s.S.status, 'signedOut');
  const clicks = [s.S.signIn({ login: 'bob' }), s.S.signIn({ login: 'bob' })];
  assert.equal(s.S.pending, true);
  await clicks[0];
  await clicks[1];
  assert.equal(s.S.pending, false);
  assert.equal(s.S.status, 'signedIn');
  assert.equal(s.S.user.name, 'Bob');
  assert.equal(s.localStorage.getItem('_sess:session:e'), null);
  assert.equal(JSON.parse(s.localStorage.getItem('_sess:session:u')).name, 'Bob');
  assert.equal(s.purges.length, 2);
  // The next page load asks the back end, having no expiry to trust.
  const next = session({}, { '/me': async () => [200, { name: 'Bob' }] }, { localStorage: s.localStorage });
  await next.S.start();
  assert.deepEqual(next.calls.map((c) => c.address), ['/me']);
});

test('a failed sign-in names the reason and a request refused with 401 is retried once', async () => {
  const wrong = session({ signedOutRoute: null }, { '/login': async () => [401, {}] });
  await wrong.S.signIn({});
  assert.equal(wrong.S.error, 'badCredentials');
  const broken = session({ signedOutRoute: null }, { '/login': async () => [200, { access_token: 5 }] });
  await broken.S.signIn({});
  assert.equal(broken.S.error, 'malformedTokens');

  let me = 0;
  const s = session({}, {
    '/me': async (init) => { me++; return init.headers.Authorization === 'Bearer A2' ? [200, { name: 'Ann' }] : [401, {}]; },
    '/refresh': async () => [200, { access_token: 'A2', refresh_token: 'R2' }],
  });
  storePair(s.localStorage);
  await s.S.start();
  assert.equal(me, 2);
  assert.equal(s.S.status, 'signedIn');
  assert.deepEqual(s.calls.map((c) => c.address), ['/me', '/refresh', '/me']);
});

test('cookie transport stores nothing, publishes the CSRF cookie and redirects on a 401 from me', async () => {
  let signedIn = false;
  const s = session({ transport: 'cookie' }, {
    '/me': async (init) => {
      assert.equal(init.credentials, 'include');
      assert.equal(init.headers.Authorization, undefined);
      return signedIn ? [200, { name: 'Cy' }] : [401, {}];
    },
    '/login': async () => { signedIn = true; return [200, {}]; },
    '/logout': async () => [204, ''],
  }, { cookie: 'theme=dark; csrf=tok%3D1' });
  await s.S.start();
  assert.deepEqual(s.navigations, ['/en/signin']);
  await s.S.signIn({ login: 'cy' });
  assert.equal(s.S.status, 'signedIn');
  assert.equal(s.S.accessToken, null);
  assert.equal(s.S.csrfToken, 'tok=1');
  await s.S.refresh();
  await s.S.signOut();
  assert.equal(s.S.status, 'signedOut');
  assert.equal(s.localStorage.length, 0);
});

test('two tabs refresh one pair once under the browser lock', async () => {
  const localStorage = memoryStorage();
  storePair(localStorage, { expiresIn: 5000 });
  // One lock: a request waits for the one before it; with ifAvailable it is refused while held.
  let queue = Promise.resolve();
  let held = false;
  const navigator = {
    locks: {
      request: (name, options, work) => {
        if (!work) { work = options; options = {}; }
        if (options.ifAvailable && held) return Promise.resolve(work(null));
        const run = queue.then(() => { held = true; return work({ name }); }).finally(() => { held = false; });
        queue = run.catch(() => {});
        return run;
      },
    },
  };
  let refreshes = 0;
  const routes = {
    '/refresh': async () => { refreshes++; await settle(); return [200, { access_token: 'A2', refresh_token: 'R2', expires_in: 3600 }]; },
  };
  const first = session({}, routes, { localStorage, navigator });
  const second = session({}, routes, { localStorage, navigator });
  await Promise.all([first.S.start(), second.S.start()]);
  assert.equal(refreshes, 1);
  assert.equal(first.S.status, 'signedIn');
  assert.equal(second.S.status, 'signedIn');
  assert.equal(second.S.accessToken, 'A2');
});
