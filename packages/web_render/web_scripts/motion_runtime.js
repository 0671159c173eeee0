// Motion a style sheet cannot carry: animated numbers fly from the value shown to each new target
// (__quorlTween), and loops whose value a text, a condition or a shape reads drive a page variable
// frame by frame (__quorlLoop). Both follow "prefers-reduced-motion", asked on every use so a
// change during the visit is heard: tweens jump, loops rest at their start.
var _qcurve = (function () {
  var bez = function (x1, y1, x2, y2) {
    return function (t) {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      var u = t;
      for (var i = 0; i < 5; i++) {
        var v = 1 - u;
        var x = 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u;
        var slope = 3 * v * v * x1 + 6 * v * u * (x2 - x1) + 3 * u * u * (1 - x2);
        if (Math.abs(slope) < 1e-6) break;
        u -= (x - t) / slope;
      }
      var w = 1 - u;
      return 3 * w * w * u * y1 + 3 * w * u * u * y2 + u * u * u;
    };
  };
  // Two Bezier segments meeting at (mx, my), control points in the whole curve's coordinates.
  var joined = function (a1x, a1y, b1x, b1y, mx, my, a2x, a2y, b2x, b2y) {
    var first = bez(a1x / mx, a1y / my, b1x / mx, b1y / my);
    var sx = 1 - mx, sy = 1 - my;
    var second = bez((a2x - mx) / sx, (a2y - my) / sy, (b2x - mx) / sx, (b2y - my) / sy);
    return function (t) { return t < mx ? my * first(t / mx) : my + sy * second((t - mx) / sx); };
  };
  var bounce = function (s) {
    if (s < 1 / 2.75) return 7.5625 * s * s;
    if (s < 2 / 2.75) { s -= 1.5 / 2.75; return 7.5625 * s * s + 0.75; }
    if (s < 2.5 / 2.75) { s -= 2.25 / 2.75; return 7.5625 * s * s + 0.9375; }
    s -= 2.625 / 2.75;
    return 7.5625 * s * s + 0.984375;
  };
  var p = 0.4;
  var elastic = function (f) { return function (t) { return t === 0 || t === 1 ? t : f(t); }; };
  var curves = {
    linear: function (t) { return t; },
    ease: bez(0.25, 0.1, 0.25, 1), easeIn: bez(0.42, 0, 1, 1), easeOut: bez(0, 0, 0.58, 1),
    easeInOut: bez(0.42, 0, 0.58, 1), easeInSine: bez(0.47, 0, 0.745, 0.715),
    easeInQuad: bez(0.55, 0.085, 0.68, 0.53), easeInCubic: bez(0.55, 0.055, 0.675, 0.19),
    easeInQuart: bez(0.895, 0.03, 0.685, 0.22), easeInQuint: bez(0.755, 0.05, 0.855, 0.06),
    easeInExpo: bez(0.95, 0.05, 0.795, 0.035), easeInCirc: bez(0.6, 0.04, 0.98, 0.335),
    easeInBack: bez(0.6, -0.28, 0.735, 0.045), easeOutSine: bez(0.39, 0.575, 0.565, 1),
    easeOutQuad: bez(0.25, 0.46, 0.45, 0.94), easeOutCubic: bez(0.215, 0.61, 0.355, 1),
    easeOutQuart: bez(0.165, 0.84, 0.44, 1), easeOutQuint: bez(0.23, 1, 0.32, 1),
    easeOutExpo: bez(0.19, 1, 0.22, 1), easeOutCirc: bez(0.075, 0.82, 0.165, 1),
    easeOutBack: bez(0.175, 0.885, 0.32, 1.275), easeInOutSine: bez(0.445, 0.05, 0.55, 0.95),
    easeInOutQuad: bez(0.455, 0.03, 0.515, 0.955), easeInOutCubic: bez(0.645, 0.045, 0.355, 1),
    easeInOutQuart: bez(0.77, 0, 0.175, 1), easeInOutQuint: bez(0.86, 0, 0.07, 1),
    easeInOutExpo: bez(1, 0, 0, 1), easeInOutCirc: bez(0.785, 0.135, 0.15, 0.86),
    easeInOutBack: bez(0.68, -0.55, 0.265, 1.55), fastOutSlowIn: bez(0.4, 0, 0.2, 1),
    slowMiddle: bez(0.15, 0.85, 0.85, 0.15), fastLinearToSlowEaseIn: bez(0.18, 1, 0.04, 1),
    linearToEaseOut: bez(0.35, 0.91, 0.33, 0.97), easeInToLinear: bez(0.67, 0.03, 0.65, 0.09),
    decelerate: function (t) { return 1 - (1 - t) * (1 - t); },
    bounceOut: bounce,
    bounceIn: function (t) { return 1 - bounce(1 - t); },
    bounceInOut: function (t) { return t < 0.5 ? (1 - bounce(1 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5; },
    elasticIn: elastic(function (t) { var u = t - 1; return -Math.pow(2, 10 * u) * Math.sin((u - p / 4) * 2 * Math.PI / p); }),
    elasticOut: elastic(function (t) { return Math.pow(2, -10 * t) * Math.sin((t - p / 4) * 2 * Math.PI / p) + 1; }),
    elasticInOut: elastic(function (t) {
      var u = 2 * t - 1, a = (u - p / 4) * 2 * Math.PI / p;
      return u < 0 ? -0.5 * Math.pow(2, 10 * u) * Math.sin(a) : Math.pow(2, -10 * u) * Math.sin(a) * 0.5 + 1;
    }),
    fastEaseInToSlowEaseOut: joined(0.056, 0.024, 0.108, 0.3085, 0.198, 0.541, 0.3655, 1.0, 0.5465, 0.989),
    easeInOutCubicEmphasized: joined(0.05, 0, 0.133333, 0.06, 0.166666, 0.4, 0.208333, 0.82, 0.25, 1),
  };
  return function (name) {
    return Object.prototype.hasOwnProperty.call(curves, name) ? curves[name] : curves.easeOut;
  };
})();

(function () {
  var now = function () { return typeof performance !== 'undefined' && performance.now ? performance.now() : Date.now(); };
  // A frame while the document is shown; a 16 ms timer otherwise, so a hidden page still arrives.
  var tick = function (f) {
    if (!document.hidden && typeof requestAnimationFrame === 'function') return requestAnimationFrame(f);
    return setTimeout(function () { f(now()); }, 16) || 1;
  };
  var reduced = function () {
    try { return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches); } catch (e) { return false; }
  };
  var same = function (a, b) {
    if (Array.isArray(a) && Array.isArray(b)) {
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
      return true;
    }
    return a === b;
  };
  var resample = function (from, n) {
    if (from.length === n) return from.slice();
    var out = [];
    for (var i = 0; i < n; i++) {
      if (from.length === 0) { out.push(0); continue; }
      if (from.length === 1 || n === 1) { out.push(from[0]); continue; }
      var x = i * (from.length - 1) / (n - 1), j = Math.floor(x), f = x - j;
      var a = from[j], b = j + 1 < from.length ? from[j + 1] : a;
      out.push(a == null || b == null ? (a == null ? b : a) : a + (b - a) * f);
    }
    return out;
  };
  var mix = function (from, to, t) {
    if (Array.isArray(to)) {
      var start = resample(Array.isArray(from) ? from : [], to.length);
      return to.map(function (b, i) {
        var a = start[i];
        if (a == null) return b;
        if (b == null) return a;
        return a + (b - a) * t;
      });
    }
    if (typeof to === 'number' && typeof from === 'number') return from + (to - from) * t;
    return to;
  };

  var tweens = {}, shown = {}, rafId = 0;
  var frame = function (time) {
    rafId = 0;
    var left = false;
    Object.keys(tweens).forEach(function (id) {
      var tw = tweens[id];
      var progress = tw.dur <= 0 ? 1 : Math.min(1, Math.max(0, (time - tw.start) / tw.dur));
      var value = progress >= 1 ? tw.to : mix(tw.from, tw.to, tw.curve(progress));
      shown[id] = value;
      if (tw.onFrame) tw.onFrame(value);
      if (progress >= 1) {
        delete tweens[id];
        if (tw.onDone) tw.onDone();
      } else {
        left = true;
      }
    });
    if (left && !rafId) rafId = tick(frame);
  };
  window.__quorlTween = function (id, to, options) {
    options = options || {};
    var flying = tweens[id];
    if (flying && same(flying.to, to)) {
      if (options.onFrame) flying.onFrame = options.onFrame;
      return;
    }
    var from = Object.prototype.hasOwnProperty.call(shown, id) ? shown[id] : (options.from != null ? options.from : to);
    if (same(from, to) && !flying) {
      shown[id] = to;
      if (options.onFrame) options.onFrame(to);
      return;
    }
    var dur = reduced() ? 0 : (options.dur == null ? 400 : Number(options.dur));
    if (!(dur > 0)) {
      delete tweens[id];
      shown[id] = to;
      if (options.onFrame) options.onFrame(to);
      return;
    }
    tweens[id] = { from: from, to: to, start: now(), dur: dur, curve: _qcurve(options.curve), onFrame: options.onFrame, onDone: options.onDone };
    if (!rafId) rafId = tick(frame);
  };

  window.__quorlLoop = function (options) {
    var dur = Number(options.dur) > 0 ? Number(options.dur) : 600;
    var curve = _qcurve(options.curve);
    var at = -(Number(options.delay) || 0);
    var last = null, resting = false, seen = true, waiting = false;
    var el = options.el ? document.getElementById(options.el) : null;
    var step = function (time) {
      waiting = false;
      if (!seen) { last = null; return; }
      if (reduced()) {
        if (!resting) { resting = true; at = 0; options.onFrame(0); }
        last = null;
        waiting = true;
        setTimeout(function () { step(now()); }, 250);
        return;
      }
      resting = false;
      if (last !== null && !(options.paused && options.paused())) at += time - last;
      last = time;
      options.onFrame(curve(at <= 0 ? 0 : (at % dur) / dur));
      waiting = true;
      tick(step);
    };
    if (el && typeof IntersectionObserver === 'function') {
      new IntersectionObserver(function (entries) {
        var entry = entries[entries.length - 1], box = entry.boundingClientRect;
        seen = entry.isIntersecting || !box || (box.width === 0 && box.height === 0) || document.hidden;
        if (seen && !waiting) step(now());
      }).observe(el);
    }
    step(now());
  };
})();
