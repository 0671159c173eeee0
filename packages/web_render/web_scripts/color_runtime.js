// R$col: a colour as CSS, read as the build reads colours. A number is 32-bit ARGB. A text
// "#AARRGGBB" (the markup's order) becomes CSS "#RRGGBBAA"; "#RGB", "#RGBA" and "#RRGGBB" stay;
// "0x" and hex digits is ARGB, written "#RRGGBB" or "#RRGGBBAA"; a "#" text of any other form gives no colour, and so
// does a text holding CSS syntax ("<", "{", "}", ";" or a control character); other texts (colour
// names, rgb()) stay; anything else is returned unchanged.
function R$col(v) {
  if (typeof v === 'string') {
    if (/[<{};\u0000-\u001f\u007f]/.test(v)) return '';
    if (v.charAt(0) === '#') {
      var d = v.slice(1);
      if (!/^[0-9a-fA-F]+$/.test(d)) return '';
      if (d.length === 3 || d.length === 4 || d.length === 6) return v;
      if (d.length === 8) return '#' + d.slice(2) + d.slice(0, 2);
      return '';
    }
    if (!/^0[xX]/.test(v)) return v;
    if (!/^0[xX][0-9a-fA-F]{1,16}$/.test(v)) return '';
    var n = parseInt(v.slice(2).slice(-8), 16);
    var hex = function (c) { return (c < 16 ? '0' : '') + c.toString(16); };
    var alpha = (n >>> 24) & 255;
    return '#' + hex((n >>> 16) & 255) + hex((n >>> 8) & 255) + hex(n & 255) + (alpha === 255 ? '' : hex(alpha));
  }
  if (typeof v !== 'number') return v;
  var a = (v >>> 24) & 255;
  var r = (v >>> 16) & 255;
  var g = (v >>> 8) & 255;
  var b = v & 255;
  if (a === 255) return '#' + [r, g, b].map(function (c) { return (c < 16 ? '0' : '') + c.toString(16); }).join('');
  return 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255).toFixed(3) + ')';
}
