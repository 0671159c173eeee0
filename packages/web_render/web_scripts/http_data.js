// The HTTP data clients of a page. _hclient(c) makes one: c.url() and c.body() compute the
// address and the body, c.headers(address) the request headers, and the output setters
// (c.data, c.loaded, c.error, c.errorData, c.status, c.pending; any may be missing) publish what
// happens. fetch() asks now; changed() is the address watch: its first call fetches only when
// c.immediate is set, later calls wait c.ms milliseconds for the address to settle. Only the
// latest request publishes its answer, so a slow earlier answer never replaces a newer one, and a
// server that does not answer within c.timeoutMs (30 s unless given) ends in the error state.
function _hclient(c) {
  var busy = 0, waiting = false, first = true, timer = null, latest = 0;
  function publishPending() {
    if (c.pending) c.pending(busy > 0 || waiting);
  }
  function settle(turn, ok, value) {
    busy--;
    publishPending();
    if (turn !== latest) return;
    if (ok) {
      if (c.data) c.data(value);
      if (c.loaded) c.loaded(true);
      if (c.error) c.error(null);
    } else {
      if (c.error) c.error(String(value));
      if (c.loaded) c.loaded(true);
    }
  }
  function fetchNow() {
    var turn = ++latest;
    busy++;
    waiting = false;
    publishPending();
    var address, body, cacheKey = null;
    try {
      address = String(c.url());
      body = c.body ? c.body() : null;
      if (c.cache) {
        cacheKey = R$hcache.key(c.method, address, body);
        var cached = c.getData && c.getData() == null ? R$hcache.get(cacheKey, address) : null;
        if (cached !== null) {
          if (c.data) c.data(cached);
          if (c.loaded) c.loaded(true);
        }
      }
    } catch (e) {
      settle(turn, false, e);
      return Promise.resolve();
    }
    var headers = {};
    var given = c.headers ? c.headers(address) : {};
    Object.keys(given).forEach(function (name) { headers[name] = given[name]; });
    var init = { method: c.method, headers: headers };
    if (body !== null && body !== undefined) {
      if (typeof body === 'string') {
        init.body = body;
      } else {
        init.body = JSON.stringify(body);
        if (!Object.keys(headers).some(function (n) { return n.toLowerCase() === 'content-type'; }))
          headers['Content-Type'] = 'application/json';
      }
    }
    var budget = c.timeoutMs || 30000;
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    if (abort) init.signal = abort.signal;
    var clock = null;
    var overdue = new Promise(function (resolve, reject) {
      clock = setTimeout(function () {
        if (abort) abort.abort();
        reject(new Error('HttpData: no answer in ' + budget + ' ms'));
      }, budget);
    });
    var asked = Promise.resolve().then(function () { return fetch(address, init); }).then(function (response) {
      if (c.status && turn === latest) c.status(response.status);
      if (response.status < 200 || response.status > 299) {
        var failure = new Error('HttpData: HTTP ' + response.status);
        if (!c.errorData) throw failure;
        return response.text().then(function (text) {
          var parsed = null;
          try { parsed = JSON.parse(text); } catch (e) {}
          if (turn === latest) c.errorData(parsed);
          throw failure;
        });
      }
      if (c.errorData && turn === latest) c.errorData(null);
      return response.json();
    });
    return Promise.race([asked, overdue]).then(function (value) {
      clearTimeout(clock);
      settle(turn, true, value);
      if (cacheKey !== null) R$hcache.set(cacheKey, address, value);
    }, function (error) {
      clearTimeout(clock);
      settle(turn, false, error);
    });
  }
  function changed() {
    if (first) {
      first = false;
      if (c.immediate) fetchNow();
      return;
    }
    if (timer !== null) clearTimeout(timer);
    waiting = true;
    publishPending();
    timer = setTimeout(function () { timer = null; fetchNow(); }, c.ms);
  }
  return { fetch: fetchNow, changed: changed };
}
