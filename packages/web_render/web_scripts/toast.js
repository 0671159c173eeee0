function _rtoast(_m, _i, _ms, _ic) {
  var old = document.getElementById('_rtoast');
  if (old) old.remove();
  var box = document.createElement('div');
  box.id = '_rtoast';
  if (_i) {
    var icon = document.createElement('span');
    icon.className = _ic;
    icon.setAttribute('data-icon', _i);
    icon.textContent = _i;
    icon.style.cssText = 'margin-right:8px;font-size:16px;line-height:1';
    box.appendChild(icon);
  }
  box.appendChild(document.createTextNode(_m));
  box.style.cssText = 'position:fixed;left:50%;bottom:32px;transform:translateX(-50%);display:flex;align-items:center;z-index:9999;padding:12px 16px;border-radius:10px;background:#1f1f27;color:#fff;font:13px system-ui,sans-serif;box-shadow:0 8px 24px rgba(0,0,0,.25);opacity:0;transition:opacity .16s';
  document.body.appendChild(box);
  _rframe(function () { box.style.opacity = '1'; });
  setTimeout(function () {
    box.style.opacity = '0';
    setTimeout(function () { if (box.isConnected) box.remove(); }, 200);
  }, _ms);
}
