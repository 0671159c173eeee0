// The browser half of the parity kit: a step done as a visitor does it, settling, the texts the
// page shows, and the checks every page must pass (no horizontal overflow, every icon drawn).
'use strict';

const zlib = require('node:zlib');

const { normalizedLines } = require('./snapshots.cjs');

// Settling ends once the shown texts have stayed the same this long, or after the cap.
const kQuietMilliseconds = 300;
const kSettleCapMilliseconds = 5000;

// The lines the page shows: the body's rendered text (icons' ligature names left out, a select
// shown by its chosen option) and the value (but a password's) or placeholder of each shown
// field, which rendered text leaves out.
async function webTexts(page) {
  const texts = await page.evaluate(() => {
    const hide = document.createElement('style');
    hide.textContent = '.quorl-icon, select, [data-parity-unseen] { visibility: hidden !important; }';
    document.head.append(hide);
    // A text clipped to nothing is for screen readers only (a page's heading for its title).
    const unseen = [...document.body.querySelectorAll('*')].filter((element) => {
      const style = getComputedStyle(element);
      return style.position === 'absolute' && style.clip === 'rect(0px, 0px, 0px, 0px)';
    });
    for (const element of unseen) element.setAttribute('data-parity-unseen', '');
    // A box wholly beside the viewport (a page of a tab view, a row scrolled sideways) is not
    // shown; one below it is, as a reader scrolls down to it.
    const isBeside = (element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && (box.right <= 0 || box.left >= window.innerWidth);
    };
    const beside = [...document.body.querySelectorAll('*')]
      .filter((element) => isBeside(element) && !(element.parentElement && isBeside(element.parentElement)));
    const fields = [];
    for (const field of document.querySelectorAll('input, textarea, select')) {
      if (!field.checkVisibility({ visibilityProperty: false }) || isBeside(field)) continue;
      if (field.tagName === 'SELECT') {
        if (field.selectedOptions[0]) fields.push(field.selectedOptions[0].text);
        continue;
      }
      if (field.tagName === 'INPUT' && !['text', 'email', 'password', 'search', 'tel', 'url', 'number'].includes(field.type)) continue;
      // A password's dots are no text a reader reads (the native side leaves them out too).
      if (field.value) {
        if (field.type !== 'password') fields.push(field.value);
      } else if (field.placeholder) {
        fields.push(field.placeholder);
      }
    }
    const shown = document.body.innerText;
    const besideTexts = beside.map((element) => element.innerText);
    hide.remove();
    for (const element of unseen) element.removeAttribute('data-parity-unseen');
    return { shown: [shown, ...fields], beside: besideTexts };
  });
  // The lines of boxes beside the viewport, taken out once each.
  const lines = normalizedLines(texts.shown);
  for (const line of normalizedLines(texts.beside)) {
    const at = lines.indexOf(line);
    if (at >= 0) lines.splice(at, 1);
  }
  return lines;
}

// Counts the page's requests under way, so that settling waits for their answers however long
// a loaded machine takes to give them. A request is answered once its response arrives (a body
// the page never reads stays open) or it fails.
function countRequests(page) {
  const waiting = new Set();
  page.on('request', (request) => waiting.add(request));
  page.on('response', (response) => waiting.delete(response.request()));
  page.on('requestfailed', (request) => waiting.delete(request));
  return { get underWay() { return waiting.size; } };
}

// The page's own short timers still to fire (a data client waits out its debounce before it
// asks) and its fetches still unanswered, counted in the page before any of its scripts runs. Settling waits for them too: a
// request that a timer has yet to send is invisible to countRequests, and on a loaded machine
// the timer may fire well after the texts have been quiet for kQuietMilliseconds. Timers of a
// second and more (time-outs, clocks) are not work that a step started.
const kShortTimerMilliseconds = 1000;

async function countPageTimers(context) {
  await context.addInitScript((shortest) => {
    const armed = new Set();
    const setTimer = window.setTimeout.bind(window);
    const clearTimer = window.clearTimeout.bind(window);
    window.setTimeout = (callback, delay, ...rest) => {
      if (typeof callback !== 'function' || !(Number(delay) < shortest)) return setTimer(callback, delay, ...rest);
      const id = setTimer(() => { armed.delete(id); callback(...rest); }, delay);
      armed.add(id);
      return id;
    };
    window.clearTimeout = (id) => { armed.delete(id); clearTimer(id); };
    // A fetch the page has begun counts at once, before the browser reports its request.
    let fetching = 0;
    const fetchNow = window.fetch.bind(window);
    window.fetch = (...args) => {
      fetching++;
      const done = () => { fetching--; };
      const asked = fetchNow(...args);
      asked.then(done, done);
      return asked;
    };
    window.__parityTimersArmed = () => armed.size + fetching;
  }, kShortTimerMilliseconds);
}

async function timersArmed(page) {
  return page.evaluate(() => (window.__parityTimersArmed ? window.__parityTimersArmed() : 0));
}

async function settleWeb(page, requests) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const started = Date.now();
  let last = JSON.stringify(await webTexts(page));
  let quietSince = Date.now();
  while (Date.now() - started < kSettleCapMilliseconds) {
    await page.waitForTimeout(50);
    const now = JSON.stringify(await webTexts(page));
    if (now !== last) {
      last = now;
      quietSince = Date.now();
    } else if (requests.underWay === 0 && Date.now() - quietSince >= kQuietMilliseconds) {
      if ((await timersArmed(page)) === 0) return;
      quietSince = Date.now();
    }
  }
}

// The first shown element whose own text is `text` exactly, as a visitor finds it.
function shownText(page, text) {
  return page.getByText(text, { exact: true }).filter({ visible: true }).first();
}

async function doWebStep(page, step) {
  if ('click' in step) {
    await shownText(page, step.click).click({ timeout: 5000 });
  } else if ('type' in step) {
    const field = page.getByLabel(step.into, { exact: true }).or(page.getByPlaceholder(step.into, { exact: true }))
      .filter({ visible: true }).first();
    await field.click({ timeout: 5000 });
    await page.keyboard.press('End');
    await page.keyboard.type(step.type);
  } else if ('press' in step) {
    await page.keyboard.press(step.press);
  } else if ('reload' in step) {
    await page.reload({ waitUntil: 'load' });
  } else if ('resize' in step) {
    await page.setViewportSize({ width: step.resize, height: step.resize < 600 ? 844 : 800 });
  } else {
    throw new Error(`a step names no known action: ${JSON.stringify(step)}`);
  }
}

// The colour of the viewport's bottom left corner (the page's background unless something covers
// it), as "#rrggbb": one pixel of a screenshot, read from the PNG's only row.
async function cornerColor(page) {
  const { height } = page.viewportSize();
  const png = await page.screenshot({ clip: { x: 2, y: height - 3, width: 1, height: 1 }, animations: 'disabled' });
  const chunks = [];
  let colourType = 0;
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') colourType = data[9];
    if (type === 'IDAT') chunks.push(data);
    at += 12 + length;
  }
  // One row of one pixel: a filter byte (none or "sub", both the pixel itself) then RGB or RGBA.
  const row = zlib.inflateSync(Buffer.concat(chunks));
  if (colourType !== 2 && colourType !== 6) throw new Error(`a screenshot of PNG colour type ${colourType}`);
  return `#${[...row.subarray(1, 4)].map((byte) => byte.toString(16).padStart(2, '0')).join('')}`;
}

// The page may not be wider than its viewport: a visitor would scroll sideways.
async function checkOverflow(page) {
  const { scrollWidth, width } = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    width: window.innerWidth,
  }));
  return scrollWidth > width ? [`the page is ${scrollWidth} px wide in a viewport of ${width} px`] : [];
}

// Every shown icon draws its glyph: its box holds pixels that vanish when the glyph is made
// transparent, and the glyph is no wider than it is high (a ligature the font lacks is drawn as
// its letters).
async function checkIcons(page) {
  const problems = [];
  await page.evaluate(() => document.fonts.ready);
  const icons = await page.locator('.quorl-icon').filter({ visible: true }).all();
  for (const icon of icons) {
    const name = (await icon.getAttribute('data-icon')) || (await icon.textContent());
    const shape = await icon.evaluate((element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      const glyph = range.getBoundingClientRect();
      return { glyphWidth: glyph.width, size: parseFloat(getComputedStyle(element).fontSize) };
    });
    if (shape.glyphWidth > shape.size * 1.5) {
      problems.push(`icon "${name}" is drawn as text ${Math.round(shape.glyphWidth)} px wide, not as a glyph of ${shape.size} px`);
      continue;
    }
    await icon.scrollIntoViewIfNeeded();
    const drawn = await icon.screenshot({ animations: 'disabled' });
    await icon.evaluate((element) => { element.parityColor = element.style.color; element.style.color = 'transparent'; });
    const blank = await icon.screenshot({ animations: 'disabled' });
    await icon.evaluate((element) => { element.style.color = element.parityColor; });
    if (drawn.equals(blank)) problems.push(`icon "${name}" draws nothing in its box`);
  }
  return problems;
}

// Below this contrast with what is behind it a text cannot be read at all (black on a dark page:
// a colour that a dark mode did not switch); text dimmed on purpose (disabled, hints) stays well
// above it.
const kUnreadableContrast = 1.5;

// Every shown text can be told from what is behind it: its colour against the backgrounds of the
// boxes it stands in, composited from the page's up to the text. A box painted with a picture or
// a gradient behind the text is no colour to judge against, and its texts are passed over.
async function checkLegibility(page) {
  const found = await page.evaluate((limit) => {
    const rgba = (text) => {
      const parts = (text.match(/[\d.]+/g) || []).map(Number);
      return parts.length >= 3 ? { r: parts[0], g: parts[1], b: parts[2], a: parts.length > 3 ? parts[3] : 1 } : null;
    };
    const over = (top, bottom) => ({
      r: top.r * top.a + bottom.r * (1 - top.a),
      g: top.g * top.a + bottom.g * (1 - top.a),
      b: top.b * top.a + bottom.b * (1 - top.a),
      a: 1,
    });
    const luminance = ({ r, g, b }) => {
      const linear = (c) => { const v = c / 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    // The colour behind an element, or null where a picture or gradient paints it.
    const behind = (element) => {
      const layers = [];
      for (let at = element; at; at = at.parentElement) {
        const style = getComputedStyle(at);
        if (style.backgroundImage !== 'none') return null;
        const colour = rgba(style.backgroundColor);
        if (colour && colour.a > 0) layers.push(colour);
        if (colour && colour.a >= 1) break;
      }
      let base = { r: 255, g: 255, b: 255, a: 1 };
      for (const layer of layers.reverse()) base = over(layer, base);
      return base;
    };
    const problems = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const seen = new Set();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      const text = node.textContent.trim();
      if (!text || !element || seen.has(element) || element.closest('.quorl-icon, script, style')) continue;
      seen.add(element);
      if (!element.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || box.right <= 0 || box.left >= window.innerWidth) continue;
      const back = behind(element);
      const colour = rgba(getComputedStyle(element).color);
      if (!back || !colour) continue;
      const front = over(colour, back);
      const [light, dark] = [luminance(front), luminance(back)].sort((x, y) => y - x);
      const contrast = (light + 0.05) / (dark + 0.05);
      const shown = ({ r, g, b }) => `rgb(${Math.round(r)}, ${Math.round(g)}, ${Math.round(b)})`;
      if (contrast < limit) problems.push(`text "${text.slice(0, 40)}" cannot be read: ${shown(front)} on ${shown(back)} (contrast ${contrast.toFixed(2)})`);
    }
    return problems;
  }, kUnreadableContrast);
  return found;
}

// Records the addresses the page opens outside the site, as the native side's external hook
// does: navigations, in the tab or in a new one, to another host (aborted: the machine has no
// network) or to another scheme (mailto:, tel:, which the system would take). `localHosts` are
// the site's and the data service's. take() answers what was opened since the last call.
async function recordOutside(context, localHosts) {
  const opened = [];
  const outsideUrl = (address) => {
    let url;
    try {
      url = new URL(address);
    } catch {
      return null;
    }
    // A new tab starts blank before it goes where it was sent.
    if (['about:', 'data:', 'blob:'].includes(url.protocol)) return null;
    return !['http:', 'https:'].includes(url.protocol) || !localHosts.includes(url.host) ? url : null;
  };
  context.on('request', (request) => {
    const url = request.isNavigationRequest() ? outsideUrl(request.url()) : null;
    if (url) opened.push(url.href);
  });
  await context.route('**/*', (route) => {
    const url = outsideUrl(route.request().url());
    return url ? route.abort('aborted') : route.continue();
  });
  return {
    // An outside navigation fails here by design; any other request to another host is a fault.
    isOutsideNavigation: (request) => request.isNavigationRequest() && outsideUrl(request.url()) !== null,
    take: () => opened.splice(0),
  };
}

module.exports = { recordOutside, cornerColor, webTexts, countRequests, countPageTimers, settleWeb, doWebStep, checkOverflow, checkIcons, checkLegibility };
