document.addEventListener('pointerdown', function (e) {
  var host = e.target && e.target.closest ? e.target.closest('.rink') : null;
  if (!host) return;
  var box = host.getBoundingClientRect(), d = 2 * Math.max(box.width, box.height);
  var s = document.createElement('span');
  s.className = 'rink-ripple';
  s.style.width = s.style.height = d + 'px';
  s.style.left = (e.clientX - box.left - d / 2) + 'px';
  s.style.top = (e.clientY - box.top - d / 2) + 'px';
  s.addEventListener('animationend', function () { s.remove(); });
  host.appendChild(s);
});
