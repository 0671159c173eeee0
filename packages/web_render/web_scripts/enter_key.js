document.addEventListener('keydown', function (e) {
  if (e.key !== 'Enter') return;
  var t = e.target, hint = t && t.getAttribute && t.getAttribute('enterkeyhint');
  if (!hint || hint === 'previous') return;
  if (hint !== 'next') { t.blur(); return; }
  var all = document.querySelectorAll('input.rfield, textarea.rfield'), live = [];
  for (var i = 0; i < all.length; i++) {
    if (!all[i].disabled && !all[i].readOnly && all[i].offsetParent !== null) live.push(all[i]);
  }
  var at = live.indexOf(t);
  if (at >= 0 && at + 1 < live.length) live[at + 1].focus(); else t.blur();
});
