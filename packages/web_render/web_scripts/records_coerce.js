// A stored record field converted to its schema type; null when it cannot be (the stored value
// then stays as it is).
function _recCoerce(t, v) {
  if (v === null || v === undefined) return null;
  if (t === 'number') return R$.num(v);
  if (t === 'bool') return R$.bool(v);
  if (t === 'string' || t === 'markdown') return typeof v === 'string' ? v : R$.string(v);
  if (t === 'date') {
    if (typeof v === 'number') return isFinite(v) ? v : null;
    if (typeof v === 'string') {
      var n = R$.num(v);
      return n !== null ? n : R$.parseDate(v);
    }
    return null;
  }
  return v;
}
