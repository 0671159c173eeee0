// An animated-size box ("data-quorl-animsize" = id) follows its content's height: when the first
// child grows or shrinks by half a pixel or more, the box is set to the old height, laid out, and
// set to the new one, which the style sheet's height transition animates.
function _animSize(id) {
  var box = document.querySelector('[data-quorl-animsize="' + id + '"]');
  var child = box && box.firstElementChild;
  if (!child || typeof ResizeObserver !== 'function') return;
  var height = null;
  new ResizeObserver(function () {
    var next = child.getBoundingClientRect().height;
    if (height === null) { height = next; return; }
    if (Math.abs(next - height) < 0.5) return;
    box.style.height = height + 'px';
    void box.offsetHeight;
    box.style.height = next + 'px';
    height = next;
  }).observe(child);
}
