// Round dots stay round on stretched paint surfaces: the element's "data-quorl-aspect" holds the
// coordinate width and height; --rkx and --rky scale each dot's radii back to a circle.
function _aspect() {
  function fix(el) {
    var parts = (el.getAttribute('data-quorl-aspect') || '').split(/\s+/);
    var w = parseFloat(parts[0]), h = parseFloat(parts[1]);
    var box = el.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0 && w > 0 && h > 0)) return;
    var sx = box.width / w, sy = box.height / h, m = Math.max(sx, sy);
    el.style.setProperty('--rkx', String(m / sx));
    el.style.setProperty('--rky', String(m / sy));
  }
  var els = document.querySelectorAll('[data-quorl-aspect]');
  for (var i = 0; i < els.length; i++) {
    (function (el) {
      fix(el);
      if (window.ResizeObserver) new ResizeObserver(function () { fix(el); }).observe(el);
    })(els[i]);
  }
}
_aspect();
