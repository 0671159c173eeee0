// The body of the analytics runtime: `cfg` is the site's analytics configuration, METRIKA_TAG and
// GTAG_SCRIPT the vendors' tag script addresses. No vendor tag loads before the visitor grants
// the analytics category.
  var on = false;
  function load(src) {
    var s = document.createElement('script');
    s.async = true;
    s.src = src;
    document.head.appendChild(s);
  }
  function start() {
    if (on) return;
    on = true;
    if (cfg.ym) {
      var o = {};
      for (var k in cfg.ym.options) o[k] = cfg.ym.options[k];
      o.ssr = true;
      o.referrer = document.referrer;
      o.url = location.href;
      if (o.ecommerce) {
        var box = o.ecommerce === true ? 'dataLayer' : o.ecommerce;
        o.ecommerce = box;
        window[box] = window[box] || [];
      }
      if (!window.ym) {
        window.ym = function () { (window.ym.a = window.ym.a || []).push(arguments); };
      }
      window.ym.l = Date.now();
      load(METRIKA_TAG + '?id=' + cfg.ym.id);
      window.ym(cfg.ym.id, 'init', o);
    }
    if (cfg.ga) {
      window.dataLayer = window.dataLayer || [];
      if (!window.gtag) {
        window.gtag = function () { window.dataLayer.push(arguments); };
      }
      load(GTAG_SCRIPT + '?id=' + encodeURIComponent(cfg.ga.id));
      window.gtag('js', new Date());
      window.gtag('config', cfg.ga.id);
    }
  }
  document.addEventListener('quorl:consent', function (e) {
    var granted = (e && e.detail && e.detail.categories) || [];
    if (granted.indexOf('analytics') >= 0) start();
  });
  return {
    goal: function (name, params) {
      if (!on || typeof name !== 'string' || name === '') return null;
      var p = params && typeof params === 'object' ? params : null;
      if (cfg.ym) {
        if (p) window.ym(cfg.ym.id, 'reachGoal', name, p);
        else window.ym(cfg.ym.id, 'reachGoal', name);
      }
      if (cfg.ga) window.gtag('event', name, p || {});
      return null;
    }
  };
