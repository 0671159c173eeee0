// The response cache of HttpData: answers kept in localStorage under "_hcache_" + method + ":" +
// address (a NUL and the body behind it when the request has one), as {u: address, b: answer,
// t: time stored}. An entry is read back only for its own address and for a day. A full storage
// is swept of stale entries, then of every entry, before the cache gives up.
var R$hcache = (function () {
  var prefix = '_hcache_';
  var lifetime = 86400000;
  function storage() {
    try { return window.localStorage || null; } catch (e) { return null; }
  }
  function bodyText(body) {
    return typeof body === 'string' ? body : JSON.stringify(body);
  }
  function key(method, address, body) {
    var k = prefix + method + ':' + address;
    return body === null || body === undefined ? k : k + '\u0000' + bodyText(body);
  }
  function fresh(entry) {
    return !!entry && typeof entry.t === 'number' && Date.now() - entry.t <= lifetime;
  }
  function cacheKeys(s) {
    var keys = [];
    for (var i = 0; i < s.length; i++) {
      var k = s.key(i);
      if (k && k.indexOf(prefix) === 0) keys.push(k);
    }
    return keys;
  }
  function get(k, address) {
    try {
      var s = storage();
      var raw = s ? s.getItem(k) : null;
      if (raw === null) return null;
      var entry = JSON.parse(raw);
      if (!fresh(entry) || entry.u !== address || entry.b === undefined) return null;
      return entry.b;
    } catch (e) {
      return null;
    }
  }
  function sweep(s, everything) {
    cacheKeys(s).forEach(function (k) {
      var stale = everything;
      if (!stale) {
        try { stale = !fresh(JSON.parse(s.getItem(k))); } catch (e) { stale = true; }
      }
      if (stale) s.removeItem(k);
    });
  }
  function set(k, address, body) {
    var text;
    try { text = JSON.stringify({ u: address, b: body, t: Date.now() }); } catch (e) { return false; }
    var s = storage();
    if (!s || text === undefined) return false;
    for (var round = 0; round < 3; round++) {
      try {
        s.setItem(k, text);
        return true;
      } catch (e) {
        try { if (round < 2) sweep(s, round === 1); } catch (x) {}
      }
    }
    return false;
  }
  function drop() {
    var s = storage();
    if (!s) return 0;
    try {
      var keys = cacheKeys(s);
      keys.forEach(function (k) { s.removeItem(k); });
      return keys.length;
    } catch (e) {
      return 0;
    }
  }
  return { key: key, get: get, set: set, drop: drop };
})();
