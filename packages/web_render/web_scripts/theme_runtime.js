// R$theme: the visitor's theme choice (kept under "quorl-theme"), a simulated system setting that
// lives only in page memory, and the listeners of the theme in force.
var R$theme = (function () {
  var root = document.documentElement;
  var listeners = [];
  var simulated = null;
  var stored = function () {
    try { return localStorage.getItem('quorl-theme'); } catch (e) { return null; }
  };
  var eff = function () {
    var chosen = root.getAttribute('data-theme');
    if (chosen) return chosen;
    try { return window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'; } catch (e) { return 'light'; }
  };
  var notify = function () {
    var v = eff();
    listeners.slice().forEach(function (f) { f(v); });
  };
  // The stored choice wins over the simulation.
  var apply = function () {
    var theme = stored() || simulated;
    if (theme) root.setAttribute('data-theme', theme); else root.removeAttribute('data-theme');
    notify();
  };
  var api = {
    eff: eff,
    set: function (v) {
      try {
        if (v === 'system') localStorage.removeItem('quorl-theme'); else localStorage.setItem('quorl-theme', String(v));
      } catch (e) {}
      apply();
      return null;
    },
    toggle: function () { return api.set(eff() === 'dark' ? 'light' : 'dark'); },
    simulate: function (v, live) {
      simulated = v === 'dark' || v === 'light' ? v : null;
      if (live && simulated) {
        root.setAttribute('data-theme', simulated);
        notify();
      } else {
        apply();
      }
      return null;
    },
    on: function (f) {
      listeners.push(f);
      try {
        var query = window.matchMedia('(prefers-color-scheme: dark)');
        var follow = function () { if (!root.getAttribute('data-theme')) f(eff()); };
        if (query.addEventListener) query.addEventListener('change', follow); else query.addListener(follow);
      } catch (e) {}
    },
  };
  return api;
})();
window.R$theme = R$theme;
