// Tab bars: a click on a tab selects it and shows the panel of the same place in the nearest tab
// view around its bar, as the app's tab controller does.
document.addEventListener('click', function (e) {
  var tab = e.target && e.target.closest ? e.target.closest('.rtab') : null;
  if (!tab || !tab.parentElement) return;
  var bar = tab.parentElement;
  var index = Array.prototype.indexOf.call(bar.children, tab);
  Array.prototype.forEach.call(bar.children, function (t, i) {
    var on = i === index;
    t.setAttribute('aria-pressed', on ? 'true' : 'false');
    t.style.boxShadow = on ? 'inset 0 -2px 0 #6200ee' : 'inset 0 -1px 0 #e0e0e0';
    t.style.color = on ? '#6200ee' : 'rgba(0,0,0,0.6)';
  });
  for (var scope = bar.parentElement; scope; scope = scope.parentElement) {
    var view = scope.querySelector('.rtab-view');
    if (!view) continue;
    Array.prototype.forEach.call(view.children, function (panel, i) { panel.hidden = i !== index; });
    return;
  }
});
