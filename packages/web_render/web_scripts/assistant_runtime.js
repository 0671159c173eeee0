// The on-page assistant: sends a visitor's question to the site's assistant end point and
// publishes the answer (state, message, blocks, action, pending). It keeps recent answers under
// "quorl.assistant.history" only with the visitor's consent, answers a captcha challenge of the
// server through R$captcha, and never throws to the page: every failure ends "unavailable".
function R$assistant(o) {
  var KEY = 'quorl.assistant.history';
  var MONTH = 30 * 864e5;
  var KNOWN = ['answered', 'notFound', 'offTopic', 'paused', 'unavailable', 'needsConsent'];
  var busy = false;
  var held = false;
  var waitingQ = null;
  var timer = null;
  var captcha = null;
  var captchaDead = false;
  var captchaToken = '';
  var out = function (s, m, b, a, p) {
    o.out(s, typeof m === 'string' ? m : '', Array.isArray(b) ? b : [], a && typeof a === 'object' ? a : null, !!p);
  };
  var cookies = function () {
    var q = window.quorl;
    return !(q && q.consent) || q.consent.analytics === true;
  };
  var readAll = function () {
    var list;
    try { list = JSON.parse(localStorage.getItem(KEY)); } catch (e) { list = null; }
    if (!Array.isArray(list)) return { list: [], dropped: false };
    var now = Date.now();
    var kept = list.filter(function (e) {
      return e && typeof e === 'object' && typeof e.question === 'string' && typeof e.at === 'number' &&
        isFinite(e.at) && now - e.at < MONTH;
    });
    return { list: kept, dropped: kept.length !== list.length };
  };
  var writeAll = function (list) {
    try {
      if (list.length === 0) localStorage.removeItem(KEY);
      else localStorage.setItem(KEY, JSON.stringify(list));
    } catch (e) {}
  };
  var mine = function (list) { return list.filter(function (e) { return e.locale === o.locale; }); };
  var publishHistory = function (list) { if (typeof o.hist === 'function') o.hist(mine(list)); };
  var remember = function (q, answer) {
    if (!cookies()) return;
    var all = readAll().list;
    var entry = { question: q, locale: o.locale, at: Date.now(), message: answer.message,
      blocks: answer.blocks, action: answer.action };
    var own = mine(all).filter(function (e) { return e.question !== q; });
    var others = all.filter(function (e) { return e.locale !== o.locale; });
    var next = [entry].concat(own).slice(0, 10).concat(others);
    writeAll(next);
    publishHistory(next);
  };
  var forget = function () {
    writeAll([]);
    if (typeof o.hist === 'function') o.hist([]);
    return null;
  };
  var finish = function (q, answer) {
    busy = false;
    waitingQ = null;
    if (timer) { clearTimeout(timer); timer = null; }
    var state = answer && typeof answer.state === 'string' ? answer.state : '';
    if (state === 'consentRequired') state = 'needsConsent';
    if (KNOWN.indexOf(state) < 0) {
      out('unavailable', '', [], null, false);
      return;
    }
    out(state, answer.message, answer.blocks, answer.action, false);
    if (state === 'answered') {
      remember(q, {
        message: typeof answer.message === 'string' ? answer.message : '',
        blocks: Array.isArray(answer.blocks) ? answer.blocks : [],
        action: answer.action && typeof answer.action === 'object' ? answer.action : null,
      });
    }
  };
  var post = function (q, token) {
    var body = { question: q, locale: o.locale, consent: true };
    if (token) body.captchaToken = token;
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    return new Promise(function (resolve) {
      var limit = setTimeout(function () {
        if (abort) abort.abort();
        resolve(null);
      }, 60000);
      var settle = function (value) { clearTimeout(limit); resolve(value); };
      try {
        fetch(o.url, {
          method: 'POST',
          credentials: 'same-origin',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify(body),
          signal: abort ? abort.signal : undefined,
        }).then(function (r) {
          if (!r.ok) return null;
          return r.json();
        }).then(function (answer) {
          settle(answer && typeof answer === 'object' ? answer : null);
        }, function () { settle(null); });
      } catch (e) {
        settle(null);
      }
    });
  };
  var challenge = function (q, answer) {
    var cfg = answer.captcha && typeof answer.captcha === 'object' ? answer.captcha : null;
    if (!cfg || typeof cfg.siteKey !== 'string' || !cfg.siteKey || typeof R$captcha !== 'function' || captchaDead) {
      finish(q, null);
      return;
    }
    waitingQ = q;
    if (!captcha) {
      captcha = R$captcha({
        cfg: { ysc: { siteKey: cfg.siteKey, invisible: cfg.invisible !== false } },
        node: o.node,
        note: o.note,
        lang: o.locale,
        out: function (t, f) {
          captchaToken = t;
          if (f) {
            captchaDead = true;
            if (waitingQ !== null) finish(waitingQ, null);
          }
        },
        done: function () {
          if (waitingQ === null) return;
          var again = waitingQ;
          post(again, captchaToken).then(function (second) {
            if (waitingQ !== again) return;
            finish(again, second && second.state === 'captchaRequired' ? null : second);
          });
        },
      });
      if (captchaDead) return;
    }
    if (timer) clearTimeout(timer);
    timer = setTimeout(function () {
      timer = null;
      if (waitingQ !== null) finish(waitingQ, null);
    }, 300000);
    captcha.verify();
  };
  var send = function (q) {
    busy = true;
    out('asking', '', [], null, true);
    post(q, '').then(function (answer) {
      if (answer && answer.state === 'captchaRequired') challenge(q, answer);
      else finish(q, answer);
    });
  };
  var ask = function () {
    if (busy) return null;
    var raw;
    try { raw = o.q(); } catch (e) { raw = null; }
    var q = raw == null ? '' : String(raw).trim();
    if (!q) return null;
    var consent;
    try { consent = o.consent(); } catch (e) { consent = false; }
    if (consent === false) {
      out('needsConsent', '', [], null, false);
      return null;
    }
    if (!cookies()) {
      held = true;
      out('needsConsent', '', [], null, false);
      document.dispatchEvent(new CustomEvent('quorl:consent:open'));
      return null;
    }
    held = false;
    var known = mine(readAll().list).filter(function (e) { return e.question === q; })[0];
    if (known) {
      out('answered', known.message, known.blocks, known.action, false);
      return null;
    }
    send(q);
    return null;
  };
  document.addEventListener('quorl:consent', function (e) {
    var d = e && e.detail ? e.detail : {};
    if (d.analytics === false) {
      forget();
      return;
    }
    if (d.analytics === true) {
      publishHistory(readAll().list);
      if (held) {
        held = false;
        ask();
      }
    }
  });
  if (cookies()) {
    var start = readAll();
    if (start.dropped) writeAll(start.list);
    publishHistory(start.list);
  }
  return { ask: ask, forget: forget };
}
