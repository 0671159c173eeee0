// Runs f on the next frame, or after 16 ms where frames do not come (a hidden document).
function _rframe(f) {
  if (document.hidden || typeof requestAnimationFrame !== 'function') setTimeout(f, 16); else requestAnimationFrame(f);
}
