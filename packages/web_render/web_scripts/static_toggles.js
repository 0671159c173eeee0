// Controls rendered without a binding keep showing the state they were rendered with.
document.addEventListener('keydown', function (e) {
  var t = e.target;
  if (e.key !== 'Enter' || !t || !t.classList || !t.classList.contains('rctl-in') || t.disabled) return;
  if (t.type !== 'checkbox' && t.type !== 'radio') return;
  e.preventDefault();
  t.click();
});
function _rsync(e) {
  var t = e.target;
  if (!t || !t.classList || !t.classList.contains('rctl-in')) return;
  if (t.type === 'range') { t.value = t.defaultValue; return; }
  if (e.type !== 'change') return;
  if (t.type === 'radio' && t.name) {
    var group = document.getElementsByName(t.name);
    for (var i = 0; i < group.length; i++) group[i].checked = group[i].defaultChecked;
  } else {
    t.checked = t.defaultChecked;
  }
}
document.addEventListener('change', _rsync);
document.addEventListener('input', _rsync);
