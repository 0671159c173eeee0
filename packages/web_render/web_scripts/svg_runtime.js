// The geometry of paint surfaces that follows the page state: point series, area fills and arcs
// written in the compiler's number format, and strokes drawn in part. A dash is measured in screen
// pixels, because the stroke does not scale while the shape lives in a stretched view box; it is
// measured once per element and again only when its surface changes size.
window.R$svg = (function () {
  var num = function (v) { return Math.round(v * 10000) / 10000; };
  var norm = function (vals) {
    var ns = [];
    for (var i = 0; i < vals.length; i++) { var n = Number(vals[i]); ns.push(isFinite(n) ? n : 0); }
    var min = Math.min.apply(null, ns), max = Math.max.apply(null, ns), span = max - min;
    if (span === 0 || Math.abs(span) < 1e-9) span = 1;
    var pts = [];
    for (var j = 0; j < ns.length; j++) pts.push([j / (ns.length - 1), 1 - (ns[j] - min) / span]);
    return pts;
  };
  var list = function (vals) { return Array.isArray(vals) && vals.length >= 2; };
  var poly = function (vals, w, h) {
    if (!list(vals)) return '';
    return norm(vals).map(function (p) { return num(p[0] * w) + ',' + num(p[1] * h); }).join(' ');
  };
  var area = function (vals, w, h) {
    if (!list(vals)) return '';
    var pts = norm(vals), d = 'M ' + num(pts[0][0] * w) + ' ' + num(pts[0][1] * h) + ' ';
    for (var i = 1; i < pts.length; i++) d += 'L ' + num(pts[i][0] * w) + ' ' + num(pts[i][1] * h) + ' ';
    return d + 'L ' + num(pts[pts.length - 1][0] * w) + ' ' + num(h) + ' L ' + num(pts[0][0] * w) + ' ' + num(h) + ' Z';
  };
  var arc = function (value, sweep, startAngle, cx, cy, r, filled, useCenter) {
    var s = value != null ? Number(value) * 360 : Number(sweep == null ? 0 : sweep);
    var a = Number(startAngle);
    if (!(r > 0) || !isFinite(s) || s === 0 || !isFinite(a)) return '';
    var rad = Math.PI / 180, s0 = a * rad;
    var sx = cx + r * Math.cos(s0), sy = cy + r * Math.sin(s0);
    var d = filled && useCenter ? 'M ' + num(cx) + ' ' + num(cy) + ' L ' + num(sx) + ' ' + num(sy) + ' ' : 'M ' + num(sx) + ' ' + num(sy) + ' ';
    var radii = 'A ' + num(r) + ' ' + num(r) + ' 0 ', flag = s >= 0 ? '1' : '0';
    if (Math.abs(s) >= 359.999) {
      // A whole ring: two half turns, since one arc cannot end where it starts.
      var m = s0 + (s >= 0 ? Math.PI : -Math.PI);
      d += radii + '1 ' + flag + ' ' + num(cx + r * Math.cos(m)) + ' ' + num(cy + r * Math.sin(m)) + ' ' + radii + '1 ' + flag + ' ' + num(sx) + ' ' + num(sy);
    } else {
      var e = (a + s) * rad;
      d += radii + (Math.abs(s) > 180 ? '1 ' : '0 ') + flag + ' ' + num(cx + r * Math.cos(e)) + ' ' + num(cy + r * Math.sin(e));
    }
    return filled ? d + ' Z' : d;
  };
  var polyLen = function (pts) {
    var total = 0;
    for (var i = 1; i < pts.length; i++) total += Math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]);
    return total;
  };
  var screenLen = function (el) {
    var total = el.getTotalLength();
    if (!(total > 0)) return 0;
    var m = el.getScreenCTM && el.getScreenCTM();
    if (!m) return total;
    var pts = [];
    for (var i = 0; i <= 96; i++) {
      var p = el.getPointAtLength(total * i / 96);
      pts.push([m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f]);
    }
    return polyLen(pts);
  };
  var observer = null;
  var watch = function (el) {
    var svg = el.ownerSVGElement;
    if (typeof ResizeObserver !== 'function' || !svg) return;
    if (!observer) {
      observer = new ResizeObserver(function (entries) {
        entries.forEach(function (entry) {
          (entry.target.__rdashed || []).forEach(function (d) { d.__rlen = undefined; dash(d, d.__rdraw); });
        });
      });
    }
    if (!svg.__rdashed) { svg.__rdashed = []; observer.observe(svg); }
    if (svg.__rdashed.indexOf(el) < 0) svg.__rdashed.push(el);
  };
  var dash = function (el, draw) {
    if (!el || typeof el.getTotalLength !== 'function') return;
    el.__rdraw = draw;
    if (el.__rlen === undefined) {
      try { el.__rlen = screenLen(el); } catch (e) { return; }
      watch(el);
    }
    var len = el.__rlen;
    if (!(len > 0)) return;
    var f = Number(draw);
    if (!(f >= 0)) f = 0;
    if (f > 1) f = 1;
    if (f === 1) { el.removeAttribute('stroke-dasharray'); el.removeAttribute('stroke-dashoffset'); return; }
    el.setAttribute('stroke-dasharray', String(num(len)));
    el.setAttribute('stroke-dashoffset', String(num(len * (1 - f))));
  };
  return { poly: poly, area: area, arc: arc, polyLen: polyLen, dash: dash };
})();
