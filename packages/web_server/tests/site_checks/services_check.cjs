// Drives the services fixture site in Debian's Chromium through playwright-core against a
// loopback server that plays the site's back end: a search that asks only after its field
// changed and settled, a 404 with an error body, a cached answer shown before the network's, the
// page address's query, a mapped value and an element twice the viewport's height in view; a
// bearer session (the 30 s rule, a refresh refused with 401 or 403, two tabs refreshing one pair)
// and a cookie session that stores nothing; the hover, focus, pointer and scroll sensors; and a
// list that the browser filters as its field changes.
//
//   node services_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const assert = require('node:assert/strict');
const { checkOneSite, watchProblems } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

function json(response, status, body, headers = {}) {
  response.writeHead(status, { 'content-type': 'application/json', 'cache-control': 'no-store', ...headers });
  response.end(JSON.stringify(body));
}

function bodyOf(request) {
  return new Promise((resolve) => {
    let text = '';
    request.on('data', (chunk) => { text += chunk; });
    request.on('end', () => resolve(text));
  });
}

// The back end: what each request got is recorded in `seen`; `refreshAnswer` decides refreshes.
function backEnd() {
  const state = { seen: [], refreshAnswer: 200, refreshDelay: 0, slowAnswer: null };
  const note = (request) => state.seen.push(`${request.method} ${request.url}`);
  const routes = {
    '/api/find': (request, response) => {
      note(request);
      json(response, 200, `result for ${new URL(request.url, 'http://x').searchParams.get('q')}`);
    },
    '/api/missing': (request, response) => { note(request); json(response, 404, { reason: 'gone' }); },
    '/api/slow': (request, response) => {
      note(request);
      state.slowAnswer = () => json(response, 200, 'fresh');
    },
    '/auth/refresh': async (request, response) => {
      note(request);
      const body = JSON.parse(await bodyOf(request));
      if (state.refreshDelay) await new Promise((resolve) => setTimeout(resolve, state.refreshDelay));
      if (state.refreshAnswer !== 200 || body.refresh_token !== 'R1') {
        json(response, state.refreshAnswer === 200 ? 401 : state.refreshAnswer, {});
        return;
      }
      json(response, 200, { access_token: 'A2', refresh_token: 'R2', expires_in: 3600 });
    },
    '/auth/me': (request, response) => {
      note(request);
      json(response, request.headers.authorization ? 200 : 401, { name: 'Ann' });
    },
    '/auth/logout': (request, response) => {
      note(request);
      json(response, request.headers.authorization === 'Bearer A2' ? 200 : 401, {});
    },
    '/auth/cookie/login': (request, response) => {
      note(request);
      json(response, 200, {}, { 'set-cookie': ['sid=s1; Path=/; HttpOnly', 'csrf=c1; Path=/'] });
    },
    '/auth/cookie/me': (request, response) => {
      note(request);
      const signedIn = /(^|; )sid=s1/.test(request.headers.cookie || '');
      json(response, signedIn ? 200 : 401, { name: 'Cy' });
    },
    '/auth/cookie/logout': (request, response) => {
      note(request);
      json(response, 200, {}, { 'set-cookie': 'sid=; Path=/; Max-Age=0' });
    },
  };
  return { state, routes };
}

async function checkData(browser, origin, server) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    // A cached answer for the slow address is shown while the network has not answered.
    await page.goto(`${origin}/signin/`);
    await page.evaluate(() => localStorage.setItem('_hcache_GET:/api/slow',
      JSON.stringify({ u: '/api/slow', b: 'from cache', t: Date.now() })));
    await page.goto(`${origin}/?a=1&a=2`, { waitUntil: 'load' });
    await page.getByText('Cached from cache').waitFor();
    await page.waitForFunction(() => true);
    assert.equal(await page.getByText('Query 2').count(), 1, 'a repeated query name gives its last value');

    // The 404 fills the status, the error body and the error's text.
    await page.getByText('Status 404').waitFor();
    await page.getByText('Problem gone').waitFor();
    await page.getByText('Error Error: HttpData: HTTP 404').waitFor();

    // No search on load: the address watch waits for the first change, then for 600 ms of quiet.
    await page.waitForTimeout(500);
    assert.deepEqual(server.state.seen.filter((s) => s.includes('/api/find')), [], 'no request before a change');
    const field = page.getByLabel('Search');
    await field.pressSequentially('abc', { delay: 40 });
    await page.getByText('Busy').waitFor();
    await page.getByText('Found result for abc').waitFor();
    await page.getByText('Idle').waitFor();
    assert.deepEqual(server.state.seen.filter((s) => s.includes('/api/find')), ['GET /api/find?q=abc'],
      'three quick changes give one request');

    // The network's answer replaces the cached one and is cached in turn.
    server.state.slowAnswer();
    await page.getByText('Cached fresh').waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('_hcache_GET:/api/slow')).b);
    assert.equal(stored, 'fresh');

    // The mapped value follows its field in the browser.
    await page.getByLabel('Tag').fill('b');
    await page.getByText('Label Beta').waitFor();

    // The box is 1200 px tall in a 600 px viewport: its cap is 0.45, below the threshold 0.5.
    assert.equal(await page.getByText('Seen false').count(), 1);
    const box = page.locator('[data-quorl-inview]');
    const top = await box.evaluate((e) => e.getBoundingClientRect().top + window.scrollY);
    await page.evaluate((y) => window.scrollTo(0, y), top - 600 + 560);
    await page.getByText('Seen true').waitFor();
    await page.evaluate((y) => window.scrollTo(0, y), top - 600 + 480);
    await page.getByText('Seen false').waitFor();
  } finally {
    await context.close();
  }
  return problems;
}

const kKeys = ['_sess:session:a', '_sess:session:r', '_sess:session:e', '_sess:session:u'];

async function storePair(page, origin, expiresIn) {
  await page.goto(`${origin}/signin/`);
  await page.evaluate(([keys, at]) => {
    localStorage.setItem(keys[0], 'A1');
    localStorage.setItem(keys[1], 'R1');
    localStorage.setItem(keys[2], String(Date.now() + at));
    localStorage.setItem(keys[3], JSON.stringify({ name: 'Ann' }));
  }, [kKeys, expiresIn]);
}

const storedKeys = (page) => page.evaluate((keys) => keys.filter((k) => localStorage.getItem(k) !== null), kKeys);

async function checkBearer(browser, origin, server) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  const auth = () => server.state.seen.filter((s) => s.includes('/auth/'));
  try {
    // Ten minutes left: signed in at once, no request.
    server.state.seen.length = 0;
    await storePair(page, origin, 600000);
    await page.goto(`${origin}/session/`);
    await page.getByText('Status signedIn').waitFor();
    assert.equal(await page.getByText('Welcome').isVisible(), true);
    assert.equal(await page.getByText('Checking').isVisible(), false);
    assert.deepEqual(auth(), []);

    // Twenty seconds left: the pair is refreshed before the page shows signed in.
    await storePair(page, origin, 20000);
    await page.goto(`${origin}/session/`);
    await page.getByText('Status signedIn').waitFor();
    assert.deepEqual(auth(), ['POST /auth/refresh']);
    assert.equal(await page.evaluate(() => localStorage.getItem('_sess:session:a')), 'A2');

    // A refresh refused with 403 keeps the tokens and stays on the page.
    server.state.seen.length = 0;
    server.state.refreshAnswer = 403;
    await storePair(page, origin, 1000);
    await page.goto(`${origin}/session/`);
    await page.getByText('Error accountBlocked').waitFor();
    assert.equal(new URL(page.url()).pathname, '/session/');
    assert.deepEqual(await storedKeys(page), kKeys);

    // Refused with 401: the four keys go and the visitor is sent to the sign-in page.
    server.state.refreshAnswer = 401;
    await storePair(page, origin, 1000);
    await page.evaluate(() => localStorage.setItem('_hcache_GET:/private', '{}'));
    await page.goto(`${origin}/session/`);
    await page.waitForURL(`${origin}/signin`);
    await page.getByText('Please sign in').waitFor();
    assert.deepEqual(await storedKeys(page), []);
    assert.equal(await page.evaluate(() => localStorage.getItem('_hcache_GET:/private')), null,
      'a refused refresh empties the response cache');
    server.state.refreshAnswer = 200;

    // Two tabs with one pair near its end refresh it once between them.
    server.state.seen.length = 0;
    server.state.refreshDelay = 300;
    await storePair(page, origin, 20000);
    const other = await context.newPage();
    const otherProblems = watchProblems(other);
    await Promise.all([page.goto(`${origin}/session/`), other.goto(`${origin}/session/`)]);
    await page.getByText('Status signedIn').waitFor();
    await other.getByText('Status signedIn').waitFor();
    assert.deepEqual(auth(), ['POST /auth/refresh'], 'one refresh for two tabs');
    server.state.refreshDelay = 0;
    problems.push(...otherProblems);

    // Signing out tells the back end with the access token, removes the pair and leaves for the
    // sign-in page.
    await page.getByRole('button', { name: 'Sign out' }).click();
    await page.waitForURL(`${origin}/signin`);
    assert.deepEqual(await storedKeys(page), []);
    assert.equal(auth().pop(), 'POST /auth/logout');
  } finally {
    await context.close();
  }
  // The refused refreshes are the point of the check, not faults of the page.
  return problems.filter((problem) => !problem.includes('/auth/refresh'));
}

async function checkCookie(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.goto(`${origin}/cookie/`);
    await page.getByText('Status signedOut').waitFor();
    await page.getByRole('button', { name: 'Sign in' }).click();
    await page.getByText('Status signedIn').waitFor();
    await page.getByText('Csrf c1').waitFor();
    await page.reload();
    await page.getByText('Status signedIn').waitFor();
    await page.getByRole('button', { name: 'Sign out' }).click();
    await page.getByText('Status signedOut').waitFor();
    assert.equal(await page.evaluate(() => localStorage.length), 0, 'cookie transport stores nothing');
  } finally {
    await context.close();
  }
  // The signed-out visitor's "who am I" answers 401 by design.
  return problems.filter((problem) => !problem.includes('/auth/cookie/me'));
}

async function checkSensors(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.goto(`${origin}/sensors/`);
    await page.getByText('Hover me').hover();
    await page.getByText('Hovered true').waitFor();
    await page.mouse.move(880, 20);
    await page.getByText('Hovered false').waitFor();

    // Moving from field to field inside the group keeps it focused.
    await page.getByLabel('First').focus();
    await page.getByText('Focused true').waitFor();
    await page.getByLabel('Second').focus();
    await page.waitForTimeout(100);
    assert.equal(await page.getByText('Focused true').count(), 1, 'focus moved inside the group');
    await page.getByLabel('Second').blur();
    await page.getByText('Focused false').waitFor();

    // 150 px right of a 200 px box's left edge, level with its centre: 50 px right of the centre.
    const box = await page.locator('[data-quorl-pointer]').boundingBox();
    await page.mouse.move(box.x + 150, box.y + box.height / 2);
    await page.getByText('Pointer 50 0').waitFor();
    await page.mouse.move(880, 20);
    await page.getByText('Pointer 0 0').waitFor();

    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.getByText('Progress 1').waitFor();
  } finally {
    await context.close();
  }
  return problems;
}

async function checkFilter(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const problems = watchProblems(page);
  try {
    await page.goto(`${origin}/filter/`);
    assert.equal(await page.getByText('Row Alpha').isVisible(), true);
    assert.equal(await page.getByText('Row Beta').isVisible(), false, 'the filter applies at start');
    await page.getByLabel('Pick').fill('b');
    await page.getByText('Row Beta').waitFor();
    assert.equal(await page.getByText('Row Alpha').isVisible(), false);
  } finally {
    await context.close();
  }
  return problems;
}

async function checkSite(browser, site) {
  const server = backEnd();
  const http = await serve(site.dir, server.routes);
  let problems = [];
  try {
    problems = problems.concat(await checkData(browser, http.origin, server));
    problems = problems.concat(await checkBearer(browser, http.origin, server));
    problems = problems.concat(await checkCookie(browser, http.origin));
    problems = problems.concat(await checkSensors(browser, http.origin));
    problems = problems.concat(await checkFilter(browser, http.origin));
  } finally {
    await http.close();
  }
  // The 404 of the missing resource is the page's own test case.
  return problems.filter((problem) => !problem.includes('/api/missing'));
}

checkOneSite(process.argv.slice(2), 'services', checkSite, 'the data and session services work in Chromium').catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
