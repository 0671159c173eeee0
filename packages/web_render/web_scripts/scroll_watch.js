// One scroll listener on the document, in the capture phase, so it hears every scroller of the
// page; _scroller names the element that scrolled, or null when the window did.
function _onScroll(_fn) {
  document.addEventListener('scroll', _fn, { capture: true, passive: true });
}
function _scroller(_ev) {
  var t = _ev && _ev.target;
  if (!t || t.nodeType !== 1 || t === document.documentElement || t === document.body) return null;
  return t;
}
