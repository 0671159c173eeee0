// Publishes the scroll offset and progress (0..1) of whichever scroller moved last (the window
// until an element scrolls), read at most once per frame and once at start.
function _scrollData(_fn) {
  var el = null, pending = false;
  var read = function () {
    pending = false;
    var y = el ? el.scrollTop : window.scrollY;
    var view = el ? el.clientHeight : window.innerHeight;
    var all = el ? el.scrollHeight : document.documentElement.scrollHeight;
    var max = all - view;
    _fn(max > 0 ? Math.min(1, Math.max(0, y / max)) : 0, y);
  };
  _onScroll(function (ev) {
    el = _scroller(ev);
    if (pending) return;
    pending = true;
    _rframe(read);
  });
  read();
}
