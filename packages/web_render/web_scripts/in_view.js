// Publishes whether the element marked data-quorl-inview is in view and how much of it shows.
// An element taller than the viewport counts as visible once it fills 90 % of the viewport,
// whatever the threshold; with _once it is no longer watched after its first visible report.
var _ivSteps = (function () { var s = []; for (var i = 0; i <= 20; i++) s.push(i / 20); return s; })();
function _inView(_id, _once, _fn, _th) {
  var el = document.querySelector('[data-quorl-inview="' + _id + '"]');
  if (!el || typeof IntersectionObserver !== 'function') return;
  var io = new IntersectionObserver(function (entries) {
    entries.forEach(function (e) {
      var a = e.intersectionRatio;
      var rootHeight = e.rootBounds ? e.rootBounds.height : 0;
      var height = e.boundingClientRect ? e.boundingClientRect.height : 0;
      var cap = rootHeight > 0 && height > 0 ? (rootHeight / height) * 0.9 : 1;
      var visible = a > Math.min(_th, cap);
      _fn(visible, a);
      if (_once && visible) io.unobserve(el);
    });
  }, { threshold: _ivSteps });
  io.observe(el);
}
