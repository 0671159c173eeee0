// Keyframe loops ("data-quorl-loop") pause while far off screen. The observer keeps them in step
// with what is near the viewport; a scroll (at most every 250 ms) wakes any paused loop that has
// come within 200 px, in case the observer has not reported yet.
function _loopWatch() {
  var els = document.querySelectorAll('[data-quorl-loop]');
  if (!els.length) return;
  if (typeof IntersectionObserver === 'function') {
    var io = new IntersectionObserver(function (entries) {
      entries.forEach(function (e) { e.target.style.animationPlayState = e.isIntersecting ? 'running' : 'paused'; });
    }, { rootMargin: '200px' });
    els.forEach(function (el) { io.observe(el); });
  }
  var lastWake = 0;
  document.addEventListener('scroll', function () {
    var t = Date.now();
    if (t - lastWake < 250) return;
    lastWake = t;
    els.forEach(function (el) {
      if (el.style.animationPlayState !== 'paused') return;
      var box = el.getBoundingClientRect();
      if (box.bottom >= -200 && box.top <= window.innerHeight + 200) el.style.animationPlayState = 'running';
    });
  }, { capture: true, passive: true });
}
