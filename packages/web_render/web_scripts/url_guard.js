// The URL guard of addresses the browser computes, and the escaper of text written as HTML.
function _rurl(v) {
  var s = String(v);
  var plain = s.replace(/[\u0000-\u0020\u007f]/g, '');
  var colon = plain.indexOf(':');
  if (colon <= 0 || /[\/?#]/.test(plain.slice(0, colon))) return s;
  var scheme = plain.slice(0, colon).toLowerCase();
  if (scheme === 'data') return plain.toLowerCase().indexOf('data:image/') === 0 ? s : 'about:blank';
  if (scheme === 'javascript' || scheme === 'vbscript') return 'about:blank';
  return s;
}
function _resc(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
