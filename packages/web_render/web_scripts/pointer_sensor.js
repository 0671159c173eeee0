// Publishes the pointer's offset from the centre of the element marked data-quorl-pointer (x to
// the right, y downward, CSS pixels), at most once per frame; leaving reports (0, 0) at once.
function _pointer(_id, _fn) {
  var el = document.querySelector('[data-quorl-pointer="' + _id + '"]');
  if (!el) return;
  var x = 0, y = 0, queued = false;
  el.addEventListener('pointermove', function (ev) {
    var box = el.getBoundingClientRect();
    x = ev.clientX - (box.left + box.width / 2);
    y = ev.clientY - (box.top + box.height / 2);
    if (queued) return;
    queued = true;
    _rframe(function () { if (!queued) return; queued = false; _fn(x, y); });
  });
  el.addEventListener('pointerleave', function () {
    queued = false;
    x = 0;
    y = 0;
    _fn(0, 0);
  });
}
