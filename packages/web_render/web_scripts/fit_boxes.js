(function f() {
  var boxes = document.querySelectorAll('.fbox');
  for (var i = 0; i < boxes.length; i++) {
    var box = boxes[i], child = box.firstElementChild;
    if (!child) continue;
    child.style.transform = '';
    var w = child.offsetWidth, h = child.offsetHeight;
    if (!w || !h) continue;
    var x = box.clientWidth / w, y = box.clientHeight / h, fit = box.getAttribute('data-fit');
    if (fit === 'fill') {
    } else if (fit === 'cover') { x = y = Math.max(x, y); }
    else if (fit === 'fitWidth') { y = x; }
    else if (fit === 'fitHeight') { x = y; }
    else if (fit === 'none') { x = y = 1; }
    else if (fit === 'scaleDown') { x = y = Math.min(x, y, 1); }
    else { x = y = Math.min(x, y); }
    child.style.transformOrigin = box.getAttribute('data-fit-origin') || 'center';
    child.style.transform = 'scale(' + x + ',' + y + ')';
  }
  if (!f.waited && document.fonts && document.fonts.ready) {
    f.waited = true;
    document.fonts.ready.then(f);
  }
})();
