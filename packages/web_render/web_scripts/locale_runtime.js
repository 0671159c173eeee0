function quorlSetLocale(code) {
  var p = location.pathname, seg = p.split('/')[1];
  if (QUORL_LOCALES.list.indexOf(seg) >= 0) p = p.slice(seg.length + 1) || '/';
  location.href = code === QUORL_LOCALES.default ? p : '/' + code + p;
}
