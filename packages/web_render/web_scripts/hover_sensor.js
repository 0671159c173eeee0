// Publishes whether the pointer is over the element marked data-quorl-hover.
function _hover(_id, _fn) {
  var el = document.querySelector('[data-quorl-hover="' + _id + '"]');
  if (!el) return;
  el.addEventListener('pointerenter', function () { _fn(true); });
  el.addEventListener('pointerleave', function () { _fn(false); });
}
