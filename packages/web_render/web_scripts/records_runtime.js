// Local record collections in localStorage ("_rec:" + collection), fixed by the site's record
// schema `_recSchema` (written before this fragment) with `_recCoerce`. Collections are read once
// per page load and cached; every save runs the collection's listeners in order. Storage that
// refuses reads or writes leaves the records in the page's memory.
var _recCache = {};
var _recBinds = {};
var _recSeq = 0;
function _recFix(c, r) {
  var schema = _recSchema[c];
  if (!schema || !r || typeof r !== 'object') return r;
  var copy = null;
  var own = function () { if (!copy) copy = Object.assign({}, r); return copy; };
  Object.keys(schema).forEach(function (k) {
    var s = schema[k];
    var cur = copy || r;
    if (cur[k] !== null && cur[k] !== undefined) {
      var x = _recCoerce(s.t, cur[k]);
      if (x !== null && x !== cur[k]) own()[k] = x;
    } else if (s.f && cur[s.f] !== null && cur[s.f] !== undefined) {
      own()[k] = cur[s.f];
      delete copy[s.f];
    } else if (s.d !== undefined && !Object.prototype.hasOwnProperty.call(cur, k)) {
      own()[k] = s.d;
    }
  });
  return copy || r;
}
function _recAll(c) {
  if (Object.prototype.hasOwnProperty.call(_recCache, c)) return _recCache[c];
  var all = [];
  try {
    var parsed = JSON.parse(localStorage.getItem('_rec:' + c));
    if (Array.isArray(parsed)) all = parsed.map(function (r) { return _recFix(c, r); });
  } catch (e) {}
  _recCache[c] = all;
  return all;
}
function _recGet(c, inc) {
  var all = _recAll(c);
  if (inc) return all.slice();
  return all.filter(function (r) { return r != null && (r.deletedAt === null || r.deletedAt === undefined); });
}
function _recBind(c, f) { (_recBinds[c] = _recBinds[c] || []).push(f); }
function _recSave(c, a) {
  _recCache[c] = a;
  try { localStorage.setItem('_rec:' + c, JSON.stringify(a)); } catch (e) {}
  (_recBinds[c] || []).forEach(function (f) { f(); });
}
var R$rec = {
  add: function (c, fields) {
    var now = Date.now();
    var r = Object.assign({}, fields && typeof fields === 'object' ? fields : {});
    if (r.id === null || r.id === undefined || r.id === '') r.id = 'r_' + now + '_' + (_recSeq++);
    if (r.createdAt === null || r.createdAt === undefined) r.createdAt = now;
    r.updatedAt = now;
    if (r.deletedAt === undefined) r.deletedAt = null;
    r = _recFix(c, r);
    _recSave(c, _recAll(c).concat([r]));
    return r;
  },
  update: function (c, id, patch) {
    var all = _recAll(c);
    for (var i = 0; i < all.length; i++) {
      if (all[i] == null || all[i].id !== id) continue;
      var merged = Object.assign({}, all[i], patch && typeof patch === 'object' ? patch : {});
      merged.id = all[i].id;
      merged.updatedAt = Date.now();
      merged = _recFix(c, merged);
      var next = all.slice();
      next[i] = merged;
      _recSave(c, next);
      return merged;
    }
    return null;
  },
  remove: function (c, id) { return R$rec.update(c, id, { deletedAt: Date.now() }); },
  purge: function (c, id) {
    _recSave(c, _recAll(c).filter(function (r) { return r == null || r.id !== id; }));
    return null;
  },
  removeWhere: function (c, test) {
    var now = Date.now();
    var count = 0;
    var next = _recAll(c).map(function (r) {
      if (r == null || (r.deletedAt !== null && r.deletedAt !== undefined) || test(r) !== true) return r;
      count++;
      return Object.assign({}, r, { deletedAt: now, updatedAt: now });
    });
    if (count > 0) _recSave(c, next);
    return count;
  },
  purgeWhere: function (c, test) {
    var all = _recAll(c);
    var next = all.filter(function (r) { return test(r) !== true; });
    if (next.length !== all.length) _recSave(c, next);
    return all.length - next.length;
  },
  clear: function (c) { _recSave(c, []); return null; },
  clearAll: function () {
    var names = Object.keys(_recCache);
    try {
      for (var i = 0; i < localStorage.length; i++) {
        var key = localStorage.key(i);
        if (key && key.indexOf('_rec:') === 0 && names.indexOf(key.slice(5)) < 0) names.push(key.slice(5));
      }
    } catch (e) {}
    names.forEach(function (c) { _recSave(c, []); });
    return names.length;
  },
};
