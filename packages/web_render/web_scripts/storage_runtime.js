// Page variables backed by browser storage: read back by the type of their default value.
function _rstore(s) { return s ? sessionStorage : localStorage; }
function _rstoreGet(key, fallback, s) {
  try {
    var raw = _rstore(s).getItem(key);
    if (raw === null) return fallback;
    if (fallback !== null && typeof fallback === 'object') return JSON.parse(raw);
    if (typeof fallback === 'number') return Number(raw);
    if (typeof fallback === 'boolean') return raw === 'true';
    return raw;
  } catch (e) {
    return fallback;
  }
}
function _rstoreSet(key, value, s) {
  try {
    _rstore(s).setItem(key, value !== null && typeof value === 'object' ? JSON.stringify(value) : String(value));
  } catch (e) {}
}
