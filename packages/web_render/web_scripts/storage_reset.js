// The storage reset behind `storage.*`: `d` holds this page's storage keys with their defaults,
// `k` their state keys. Every page adds its keys to the site-wide registry "#quorl/storageKeys",
// so a reset on any page clears the keys of every page the visitor has seen.
function _rstoreReset(d, k, names) {
  var store = {
    d: d,
    k: k,
    _reg: function () {
      try {
        var list = JSON.parse(localStorage.getItem('#quorl/storageKeys'));
        return Array.isArray(list) ? list.filter(function (n) { return typeof n === 'string'; }) : [];
      } catch (e) {
        return [];
      }
    },
    _declare: function () {
      var list = store._reg();
      var grown = false;
      names.forEach(function (n) {
        if (list.indexOf(n) < 0) { list.push(n); grown = true; }
      });
      if (!grown) return;
      try { localStorage.setItem('#quorl/storageKeys', JSON.stringify(list)); } catch (e) {}
    },
    clear: function (name) {
      if (Object.prototype.hasOwnProperty.call(k, name)) state[k[name]] = d[name];
      try { localStorage.removeItem(name); sessionStorage.removeItem(name); } catch (e) {}
      return null;
    },
    reset: function () {
      var all = store._reg();
      names.forEach(function (n) { if (all.indexOf(n) < 0) all.push(n); });
      all.forEach(store.clear);
      return all.length;
    },
  };
  return store;
}
