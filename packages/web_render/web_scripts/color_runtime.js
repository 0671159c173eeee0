// R$col: a colour number (32-bit ARGB) as CSS; anything else unchanged.
function R$col(v) {
  if (typeof v !== 'number') return v;
  var a = (v >>> 24) & 255;
  var r = (v >>> 16) & 255;
  var g = (v >>> 8) & 255;
  var b = v & 255;
  if (a === 255) return '#' + [r, g, b].map(function (c) { return (c < 16 ? '0' : '') + c.toString(16); }).join('');
  return 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255).toFixed(3) + ')';
}
