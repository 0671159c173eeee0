// Publishes the laid-out size of a LayoutBuilder box ("data-quorl-size" = id) through _fn(width,
// height). A box that is the page itself follows the window; any other is observed, at most one
// report per frame, and given up when it never settles (more than 60 changes in one second).
function _size(_id, _fn) {
  var el = document.querySelector('[data-quorl-size="' + _id + '"]');
  if (!el) { console.error('quorl: LayoutBuilder box ' + _id + ' not found; its sizes stay at the seed'); return; }
  if (el.tagName === 'MAIN' || el.parentElement === document.body) {
    var win = function () { _fn(window.innerWidth, window.innerHeight); };
    win();
    window.addEventListener('resize', win);
    return;
  }
  if (typeof ResizeObserver !== 'function') { console.error('quorl: no ResizeObserver; LayoutBuilder ' + _id + ' stays at the seed'); return; }
  var last = null, pending = false, windowStart = 0, count = 0;
  var observer = new ResizeObserver(function () {
    var box = el.getBoundingClientRect();
    if (last && last.width === box.width && last.height === box.height) return;
    last = box;
    var now = Date.now();
    if (now - windowStart > 1000) { windowStart = now; count = 0; }
    if (++count > 60) {
      observer.disconnect();
      window.__quorlLayoutLoop = _id;
      console.warn('quorl: LayoutBuilder ' + _id + ' never settles; its size observer was stopped');
      return;
    }
    if (pending) return;
    pending = true;
    _rframe(function () { pending = false; var b = el.getBoundingClientRect(); _fn(b.width, b.height); });
  });
  observer.observe(el);
}
// Publishes how far a LayoutBuilder box ("data-quorl-sscroll" = id) has passed the top of the
// viewport, once at start and at most once per frame while anything on the page scrolls.
function _sscroll(_id, _fn) {
  var el = document.querySelector('[data-quorl-sscroll="' + _id + '"]');
  if (!el) return;
  var pending = false;
  var report = function () { pending = false; _fn(Math.max(0, -el.getBoundingClientRect().top)); };
  document.addEventListener('scroll', function () {
    if (pending) return;
    pending = true;
    _rframe(report);
  }, { capture: true, passive: true });
  report();
}
