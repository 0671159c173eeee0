// The consent runtime: remembers the visitor's choice of the optional categories "analytics" and
// "marketing" for 365 days under "quorl.consent.v1", wakes the inert scripts of the granted
// categories, publishes the choice (window.quorl.consent, the page state through _sync, the
// document event "quorl:consent") and reloads the page when a granted category is withdrawn,
// because code that already ran cannot be unloaded.
function _rconsent(cfg) {
  var KEY = 'quorl.consent.v1';
  var YEAR = 365 * 864e5;
  var applied = { a: false, m: false };
  var banner = function () { return cfg.banner ? document.getElementById(cfg.banner) : null; };
  var panel = function () {
    var b = banner();
    return b ? b.querySelector('[data-consent-panel]') : null;
  };
  var show = function () {
    var b = banner();
    if (b) b.style.display = 'flex';
  };
  var hide = function () {
    var b = banner();
    if (!b) return;
    b.style.display = 'none';
    var p = panel();
    if (p) p.style.display = 'none';
  };
  // A stored choice counts only while it is younger than a year and not from the future.
  var read = function () {
    try {
      var c = JSON.parse(localStorage.getItem(KEY));
      if (!c || typeof c !== 'object' || typeof c.ts !== 'number' || !isFinite(c.ts)) return null;
      var age = Date.now() - c.ts;
      if (age < 0 || age >= YEAR) return null;
      return { a: c.a === true, m: c.m === true };
    } catch (e) {
      return null;
    }
  };
  var write = function (a, m) {
    try { localStorage.setItem(KEY, JSON.stringify({ a: a, m: m, ts: Date.now() })); } catch (e) {}
  };
  // Inert tags of the category become live scripts, in document order; without "data-async"
  // they are not async, so they run in insertion order.
  var upgrade = function (category) {
    var tags = document.querySelectorAll('script[type="quorl/consent"]');
    Array.prototype.forEach.call(tags, function (tag) {
      if (tag.getAttribute('data-consent') !== category) return;
      var s = document.createElement('script');
      s.src = tag.getAttribute('data-src') || '';
      var id = tag.getAttribute('data-id');
      if (id) s.id = id;
      if (tag.hasAttribute('data-defer')) s.defer = true;
      s.async = tag.hasAttribute('data-async');
      Array.prototype.forEach.call(tag.attributes, function (at) {
        if (at.name.indexOf('data-attr-') === 0) s.setAttribute(at.name.slice(10), at.value);
      });
      tag.parentNode.replaceChild(s, tag);
    });
  };
  var publish = function (a, m) {
    applied = { a: a, m: m };
    window.quorl = window.quorl || {};
    window.quorl.consent = { necessary: true, analytics: a, marketing: m };
    api._sync(a, m);
  };
  var apply = function (a, m) {
    if (a) upgrade('analytics');
    if (m) upgrade('marketing');
    publish(a, m);
    var categories = [];
    if (a) categories.push('analytics');
    if (m) categories.push('marketing');
    document.dispatchEvent(new CustomEvent('quorl:consent', {
      detail: { categories: categories, analytics: a, marketing: m },
    }));
  };
  var decide = function (a, m) {
    var lowered = (applied.a && !a) || (applied.m && !m);
    write(a, m);
    hide();
    if (lowered) {
      location.reload();
      return;
    }
    apply(a, m);
  };
  var gated = function () {
    if (document.querySelector('script[type="quorl/consent"]')) return true;
    if (typeof R$analytics !== 'undefined') return true;
    return typeof R$embed !== 'undefined' && !!document.querySelector('[data-quorl-html][data-consent]');
  };
  var settings = function () {
    var p = panel();
    if (!p) return;
    Array.prototype.forEach.call(p.querySelectorAll('[data-consent-cat]'), function (box) {
      var cat = box.getAttribute('data-consent-cat');
      box.checked = cat === 'analytics' ? applied.a : cat === 'marketing' ? applied.m : false;
    });
    p.style.display = 'flex';
  };
  var checked = function (cat) {
    var p = panel();
    var box = p ? p.querySelector('[data-consent-cat="' + cat + '"]') : null;
    return !!(box && box.checked);
  };
  var api = {
    _sync: function () {},
    start: function () {
      var acts = { accept: function () { api.acceptAll(); }, reject: function () { api.rejectAll(); },
        settings: settings, save: function () { decide(checked('analytics'), checked('marketing')); } };
      Array.prototype.forEach.call(document.querySelectorAll('[data-consent-act]'), function (el) {
        el.addEventListener('click', function () {
          var act = el.getAttribute('data-consent-act');
          if (Object.prototype.hasOwnProperty.call(acts, act)) acts[act]();
        });
      });
      document.addEventListener('quorl:consent:open', show);
      var stored = read();
      if (stored) {
        apply(stored.a, stored.m);
        return;
      }
      publish(false, false);
      if (cfg.always || gated()) show();
    },
    open: function () { show(); return null; },
    acceptAll: function () { decide(true, true); return null; },
    rejectAll: function () { decide(false, false); return null; },
    allow: function (c) {
      if (c === 'analytics') decide(true, applied.m);
      else if (c === 'marketing') decide(applied.a, true);
      return null;
    },
    deny: function (c) {
      if (c === 'analytics') decide(false, applied.m);
      else if (c === 'marketing') decide(applied.a, false);
      return null;
    },
  };
  return api;
}
