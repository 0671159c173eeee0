// Client-rendered lists: a row's HTML text parsed into its element, which remembers the text, and
// the rebuild of a list's rows from its row function. A row whose text is unchanged keeps its
// element (and with it focus, selection and whatever the page set on it); rows past the new
// length are removed from the end.
function _rparse(h) {
  var t = document.createElement('template');
  t.innerHTML = h;
  var e = t.content.firstElementChild;
  if (e) e.__rhtml = h;
  return e;
}
function _rlist(c, len, row) {
  for (var i = 0; i < len; i++) {
    var h = row(i), old = c.children[i];
    if (!old) {
      var n = _rparse(h);
      if (n) c.appendChild(n);
    } else if (old.__rhtml !== h) {
      var m = _rparse(h);
      if (m) c.replaceChild(m, old);
    }
  }
  while (c.children.length > len) c.removeChild(c.lastElementChild);
}
