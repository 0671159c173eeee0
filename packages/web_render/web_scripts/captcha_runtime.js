// The captcha runtime over the captcha service's browser client (CAPTCHA_SCRIPT, loaded once per
// page, and only when an instance first needs it: on verify() or when the visitor focuses a field
// of a form that holds the box, so no request reaches the service before the visitor acts).
// A token serves one verification: verify() after a delivered token resets the box and waits for
// a new one. A box that cannot load or reports an error fails for the rest of the page.
var _rcapLoad = { ready: false, dead: false, asked: false, waiting: [] };
function _rcapFetch() {
  if (_rcapLoad.asked) return;
  _rcapLoad.asked = true;
  window.__quorlCaptchaReady = function () {
    _rcapLoad.ready = true;
    var waiting = _rcapLoad.waiting;
    _rcapLoad.waiting = [];
    waiting.forEach(function (w) { w.mount(); });
  };
  var s = document.createElement('script');
  s.async = true;
  s.src = CAPTCHA_SCRIPT + '?render=onload&onload=__quorlCaptchaReady';
  s.onerror = function () {
    _rcapLoad.dead = true;
    var waiting = _rcapLoad.waiting;
    _rcapLoad.waiting = [];
    waiting.forEach(function (w) { w.fail(); });
  };
  (document.head || document.documentElement).appendChild(s);
}
// Dark when the first opaque enough background from the box upwards is dark.
function _rcapTheme(el) {
  try {
    for (var n = el; n && n.nodeType === 1; n = n.parentElement) {
      var m = /^rgba?\(([^)]*)\)$/.exec(getComputedStyle(n).backgroundColor || '');
      if (!m) continue;
      var p = m[1].split(',').map(function (x) { return parseFloat(x); });
      var alpha = p.length > 3 ? p[3] : 1;
      if (alpha < 0.5) continue;
      return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2] < 128 ? 'dark' : 'light';
    }
  } catch (e) {}
  return 'light';
}
function R$captcha(o) {
  var token = '';
  var failed = false;
  var wanted = false;
  var used = false;
  var box = null;
  var mounted = false;
  var ysc = o.cfg && o.cfg.ysc;
  var out = function () { if (typeof o.out === 'function') o.out(token, failed); };
  var fail = function () {
    failed = true;
    token = '';
    wanted = false;
    out();
  };
  var go = function () {
    wanted = false;
    used = true;
    if (typeof o.done === 'function') o.done();
  };
  var mount = function () {
    if (failed || mounted) return;
    var node = document.getElementById(o.node);
    if (!node || !window.smartCaptcha) { fail(); return; }
    var note = o.note ? document.getElementById(o.note) : null;
    if (note) note.hidden = false;
    try {
      box = window.smartCaptcha.render(node, {
        sitekey: ysc.siteKey,
        hl: o.lang,
        theme: _rcapTheme(node),
        invisible: !!ysc.invisible,
        hideShield: !!note,
        callback: function (t) {
          token = t ? String(t) : '';
          used = false;
          out();
          if (wanted && token) go();
        },
      });
      mounted = true;
      window.smartCaptcha.subscribe(box, 'token-expired', function () { token = ''; out(); });
      window.smartCaptcha.subscribe(box, 'network-error', fail);
      window.smartCaptcha.subscribe(box, 'javascript-error', fail);
      if (wanted && ysc.invisible) window.smartCaptcha.execute(box);
    } catch (e) {
      fail();
    }
  };
  var instance = { mount: mount, fail: fail };
  var need = function () {
    if (failed || mounted) return;
    if (_rcapLoad.ready) { mount(); return; }
    if (_rcapLoad.dead) { fail(); return; }
    if (_rcapLoad.waiting.indexOf(instance) < 0) _rcapLoad.waiting.push(instance);
    _rcapFetch();
  };
  var verify = function () {
    if (failed) return null;
    if (used && token) {
      token = '';
      used = false;
      out();
      try { if (mounted) window.smartCaptcha.reset(box); } catch (e) {}
    }
    if (token) { go(); return null; }
    wanted = true;
    if (mounted) {
      if (ysc.invisible) { try { window.smartCaptcha.execute(box); } catch (e) { fail(); } }
    } else {
      need();
    }
    return null;
  };
  if (!ysc) {
    fail();
  } else {
    out();
    // The box is loaded when the visitor starts filling a field beside it or in its form.
    var node = document.getElementById(o.node);
    var around = [node && node.parentElement, node && node.closest ? node.closest('form') : null];
    around.forEach(function (el, i) {
      if (el && (i === 0 || el !== around[0])) el.addEventListener('focusin', need, { once: true });
    });
  }
  return { verify: verify };
}
