// Publishes whether the focus is inside the element marked data-quorl-focus: moving the focus
// between two fields inside it keeps it true.
function _focus(_id, _fn) {
  var el = document.querySelector('[data-quorl-focus="' + _id + '"]');
  if (!el) return;
  el.addEventListener('focusin', function () { _fn(true); });
  el.addEventListener('focusout', function (ev) {
    var next = ev.relatedTarget;
    if (!next || !el.contains(next)) _fn(false);
  });
  if (document.activeElement && el.contains(document.activeElement)) _fn(true);
}
