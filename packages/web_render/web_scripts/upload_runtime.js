// File uploads: every chosen file is one entry, sent in its own POST with the file as the body.
// The page's request headers (they may carry credentials) go along only to the page's own
// origin and the origins the site lists (`o.origins`), except the two this runtime sets itself:
// the file's type and its URI-encoded name.
// Entries are matched by identity, so an answer for an entry removed meanwhile changes nothing
// that is published. Failures stay per entry ("error").
function R$upload(o) {
  var sameOrigin = function (address) {
    try {
      var origin = new URL(address, location.href).origin;
      return origin === location.origin || (o.origins || []).indexOf(origin) >= 0;
    } catch (e) { return false; }
  };
  var list = [];
  var flying = 0;
  var waiting = false;
  var input = null;
  var publish = function () {
    o.out(list.map(function (e) {
      return { name: e.name, size: e.size, type: e.type, preview: e.preview, status: e.status, id: e.id };
    }), list.filter(function (e) { return e.status === 'done'; }).map(function (e) { return e.id; }), flying > 0);
  };
  var settle = function () {
    if (!waiting || flying > 0) return;
    waiting = false;
    if (list.every(function (e) { return e.status === 'done'; }) && typeof o.done === 'function') o.done();
  };
  var send = function (e) {
    e.status = 'uploading';
    e.id = '';
    flying++;
    var address;
    try { address = String(o.url()); } catch (err) { address = null; }
    var headers = {};
    var page = (address !== null && sameOrigin(address) && typeof o.headers === 'function' ? o.headers() : null) || {};
    Object.keys(page).forEach(function (k) {
      var low = k.toLowerCase();
      if (low !== 'content-type' && low !== 'x-file-name') headers[k] = page[k];
    });
    headers['Content-Type'] = e.type || 'application/octet-stream';
    headers['X-File-Name'] = encodeURIComponent(e.name || 'file');
    var finish = function (id) {
      e.status = id ? 'done' : 'error';
      e.id = id || '';
      flying--;
      publish();
      settle();
    };
    if (address === null || typeof fetch !== 'function') { finish(''); return; }
    fetch(address, { method: 'POST', body: e.file, headers: headers }).then(function (r) {
      if (r.status < 200 || r.status > 299) throw new Error('FileUpload: HTTP ' + r.status);
      return r.json();
    }).then(function (body) {
      var id = body && typeof body === 'object' ? body[o.idField] : null;
      if (id === null || id === undefined || id === '') throw new Error('FileUpload: no ' + o.idField);
      finish(String(id));
    }).catch(function () { finish(''); });
  };
  var add = function (file) {
    var e = {
      file: file,
      name: (file && file.name) || 'file',
      size: (file && typeof file.size === 'number') ? file.size : 0,
      type: (file && file.type) || '',
      preview: '',
      status: 'ready',
      id: '',
      big: false,
    };
    if (o.maxBytes > 0 && e.size > o.maxBytes) {
      e.status = 'error';
      e.big = true;
    } else if (e.type.indexOf('image/') === 0) {
      try { e.preview = URL.createObjectURL(file); } catch (err) { e.preview = ''; }
    }
    list.push(e);
    if (o.auto && !e.big) send(e);
  };
  var take = function (files) {
    var chosen = Array.prototype.slice.call(files || []);
    if (!o.multiple) chosen = chosen.slice(0, 1);
    chosen.forEach(add);
    if (chosen.length > 0) publish();
  };
  var pick = function () {
    if (!input) {
      input = document.createElement('input');
      input.type = 'file';
      if (o.accept) input.accept = o.accept;
      input.multiple = !!o.multiple;
      input.setAttribute('aria-hidden', 'true');
      input.setAttribute('tabindex', '-1');
      input.style.display = 'none';
      input.addEventListener('change', function () {
        take(input.files);
        input.value = '';
      });
      (document.body || document.documentElement).appendChild(input);
    }
    input.click();
  };
  var upload = function () {
    waiting = true;
    list.forEach(function (e) {
      if (!e.big && (e.status === 'ready' || e.status === 'error')) send(e);
    });
    publish();
    settle();
  };
  var remove = function (a) {
    var i = typeof a === 'number' ? a : (a && typeof a.index === 'number' ? a.index : -1);
    if (i < 0 || i >= list.length || Math.floor(i) !== i) return;
    var e = list.splice(i, 1)[0];
    if (e.preview) { try { URL.revokeObjectURL(e.preview); } catch (err) {} }
    publish();
  };
  return { pick: pick, upload: upload, remove: remove };
}
