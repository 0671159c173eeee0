// The session of a page: signs the visitor in against the site's own back end and keeps them
// signed in. In bearer transport the token pair, its expiry and the user live in localStorage
// under "_sess:" + key + ":a", ":r", ":e" and ":u" (kept in memory when storage is refused); in
// cookie transport the browser carries the pair and nothing is stored. The status moves between
// "checking", "signedIn" and "signedOut"; onChange hears every change. Requests never throw:
// a request that gets no answer, or none within 30 s, counts as status 0.
function _rsess(cfg) {
  var cookie = cfg.transport === 'cookie';
  var prefix = '_sess:' + cfg.key + ':';
  var longestWait = 2147483000;
  var memory = {};
  var S = { status: 'checking', user: null, error: null, accessToken: null, csrfToken: null,
    pending: false, onChange: null };
  var flights = 0, timer = null, refreshing = null;

  function changed() {
    if (S.onChange) S.onChange();
  }
  // Storage: a refused storage keeps the values for the page's lifetime.
  function read(name) {
    if (cookie) return null;
    try { return localStorage.getItem(prefix + name); } catch (e) {
      return Object.prototype.hasOwnProperty.call(memory, name) ? memory[name] : null;
    }
  }
  function write(name, value) {
    if (cookie) return;
    memory[name] = value;
    try { localStorage.setItem(prefix + name, value); } catch (e) {}
  }
  function remove(name) {
    if (cookie) return;
    delete memory[name];
    try { localStorage.removeItem(prefix + name); } catch (e) {}
  }
  function pair() {
    var a = read('a'), r = read('r');
    return a !== null && r !== null ? { a: a, r: r } : null;
  }
  function dropStored() {
    ['a', 'r', 'e', 'u'].forEach(remove);
  }
  function storedUser() {
    var text = read('u');
    if (text === null) return null;
    try { return JSON.parse(text); } catch (e) { return null; }
  }
  function expiry() {
    var text = read('e');
    var at = text === null ? NaN : Number(text);
    return isFinite(at) ? at : null;
  }
  function purge() {
    try { if (cfg.purge) cfg.purge(); } catch (e) {}
  }
  // The CSRF token of cookie transport: the readable cookie of that name, when exactly one is set.
  function csrf() {
    if (!cookie) return null;
    try {
      var name = cfg.csrfCookie + '=';
      var found = String(document.cookie || '').split(';').map(function (p) { return p.trim(); })
        .filter(function (p) { return p.indexOf(name) === 0; });
      return found.length === 1 ? decodeURIComponent(found[0].slice(name.length)) : null;
    } catch (e) {
      return null;
    }
  }

  function send(path, method, json, token) {
    var headers = {};
    var init = { method: method || 'GET', headers: headers, credentials: cookie ? 'include' : 'same-origin' };
    if (json !== null && json !== undefined) {
      headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(json);
    }
    if (token && !cookie) headers['Authorization'] = 'Bearer ' + token;
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    if (abort) init.signal = abort.signal;
    var clock = null;
    var overdue = new Promise(function (resolve) {
      clock = setTimeout(function () {
        if (abort) abort.abort();
        resolve({ status: 0, body: {} });
      }, cfg.timeoutMs || 30000);
    });
    var answered = Promise.resolve().then(function () { return fetch(cfg.baseUrl + path, init); })
      .then(function (response) {
        return response.text().then(function (text) {
          var body = {};
          try { body = text ? JSON.parse(text) : {}; } catch (e) { body = {}; }
          return { status: response.status, body: body === null ? {} : body };
        }, function () { return { status: response.status, body: {} }; });
      }, function () { return { status: 0, body: {} }; });
    return Promise.race([answered, overdue]).then(function (result) {
      clearTimeout(clock);
      return result;
    });
  }

  // Stores the pair a body carries; false (nothing stored) unless both tokens are texts.
  function take(body, fallbackRefresh) {
    if (!body || typeof body !== 'object') return false;
    var access = body[cfg.accessField];
    var refresh = cfg.refreshRotates ? body[cfg.refreshField] : (fallbackRefresh || body[cfg.refreshField]);
    if (typeof access !== 'string' || typeof refresh !== 'string') return false;
    write('a', access);
    write('r', refresh);
    var seconds = body[cfg.expiresField];
    if (typeof seconds === 'number' && isFinite(seconds)) write('e', String(Math.floor(Date.now() + seconds * 1000)));
    else remove('e');
    var user = S.user || storedUser();
    if (user !== null && user !== undefined) write('u', JSON.stringify(user));
    return true;
  }

  function here() {
    try { return location.pathname; } catch (e) { return null; }
  }
  function to(status, nothingLeft) {
    var old = S.status;
    S.status = status;
    var stored = pair();
    S.accessToken = cookie || !stored ? null : stored.a;
    S.csrfToken = csrf();
    if (status === 'signedIn') schedule(); else cancel();
    // Answers cached for a signed-in visitor are not shown once they are signed out.
    if (old === 'signedIn' && status === 'signedOut') purge();
    changed();
    if (nothingLeft === undefined) nothingLeft = cookie ? false : !stored;
    if (status === 'signedOut' && old !== 'signedOut' && nothingLeft && cfg.signedOutRoute) {
      var target = (window.QUORL_PREFIX || '') + cfg.signedOutRoute;
      if (target !== here()) location.assign(target);
    }
  }

  // The refresh timer: 30 s before the stored expiry, or halfway through a shorter remaining
  // lifetime, so that a back end handing out short lifetimes is not asked in a tight loop.
  function cancel() {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  }
  function schedule() {
    cancel();
    var at = cookie ? null : expiry();
    if (at === null) return;
    var now = Date.now();
    var wait = at - 30000 - now;
    if (wait < 0) wait = Math.max(0, (at - now) / 2);
    timer = wait > longestWait ? setTimeout(schedule, longestWait) : setTimeout(fire, wait);
    if (timer && typeof timer.unref === 'function') timer.unref();
  }
  function fire() {
    timer = null;
    refreshPair().then(function (ok) {
      if (ok) {
        S.error = null;
        to('signedIn');
      }
    });
  }

  // One action in flight more while run's promise is unsettled.
  function act(run) {
    flights++;
    S.pending = true;
    changed();
    var flight;
    try { flight = Promise.resolve(run()); } catch (e) { flight = Promise.reject(e); }
    return flight.finally(function () {
      flights--;
      S.pending = flights > 0;
      changed();
    });
  }

  // Another tab's writes reach this tab's storage a moment after they are made: a tab that had
  // to wait for the lock lets them arrive (the refresh token's change, or 300 ms) before it reads.
  function storageSettled() {
    return new Promise(function (resolve) {
      var clock = null;
      function heard(event) {
        if (!event || event.key === prefix + 'r') done();
      }
      function done() {
        clearTimeout(clock);
        try { window.removeEventListener('storage', heard); } catch (e) {}
        resolve();
      }
      clock = setTimeout(done, 300);
      try { window.addEventListener('storage', heard); } catch (e) {}
    });
  }
  function underLock(work) {
    var locks = null;
    try {
      if (typeof navigator !== 'undefined' && navigator.locks && typeof navigator.locks.request === 'function')
        locks = navigator.locks;
    } catch (e) {}
    if (!locks) return Promise.resolve().then(work);
    var name = '_rsess:' + cfg.key;
    var taken = {};
    return locks.request(name, { ifAvailable: true }, function (lock) { return lock ? work() : taken; })
      .then(function (result) {
        if (result !== taken) return result;
        return locks.request(name, function () { return storageSettled().then(work); });
      });
  }
  // One refresh at a time per page; tabs of the site take turns under a browser lock, and a tab
  // that finds the refresh token changed while it waited takes the other tab's pair.
  function refreshPair() {
    if (refreshing) return refreshing;
    var before = pair();
    if (cookie || !before) return Promise.resolve(false);
    refreshing = underLock(function () {
      var now = pair();
      if (!now) return false;
      if (now.r !== before.r) return true;
      var body = {};
      body[cfg.refreshField] = now.r;
      return send(cfg.refreshPath, 'POST', body, null).then(function (answer) {
        if (answer.status === 200 && take(answer.body, now.r)) return true;
        var at = expiry();
        var expired = at !== null && at <= Date.now();
        S.user = null;
        if (answer.status === 401) {
          dropStored();
          purge();
          S.error = 'refreshRejected';
        } else {
          // A session that has run out takes its cached answers with it.
          if (expired) purge();
          S.error = answer.status === 403 ? 'accountBlocked' : 'refreshUnavailable';
        }
        to('signedOut');
        return false;
      });
    }).finally(function () { refreshing = null; });
    return refreshing;
  }

  function call(path, method, json) {
    // session.call(path, {method, json}) from markup passes its named arguments as one object.
    if (method && typeof method === 'object') {
      json = method.json !== undefined ? method.json : method.body;
      method = method.method;
    }
    if (cookie) return send(path, method, json, null);
    var stored = pair();
    return send(path, method, json, stored ? stored.a : null).then(function (answer) {
      if (answer.status !== 401 || !stored) return answer;
      return refreshPair().then(function (ok) {
        if (!ok) return answer;
        var renewed = pair();
        return send(path, method, json, renewed ? renewed.a : null);
      });
    });
  }

  function loadUser() {
    return call(cfg.mePath, 'GET', null).then(function (answer) {
      if (answer.status !== 200) {
        S.user = null;
        to('signedOut', cookie ? answer.status === 401 : undefined);
        return false;
      }
      S.user = answer.body;
      S.error = null;
      if (!cookie) write('u', JSON.stringify(answer.body));
      to('signedIn');
      return true;
    });
  }

  S.start = function () {
    return act(function () {
      if (cookie) {
        to('checking');
        return loadUser();
      }
      if (!pair()) {
        to('signedOut');
        return false;
      }
      to('checking');
      var at = expiry();
      if (at !== null && at - Date.now() > 30000) {
        S.user = storedUser();
        S.error = null;
        to('signedIn');
        return true;
      }
      if (at === null) return loadUser();
      return refreshPair().then(function (ok) {
        if (ok) {
          S.user = storedUser();
          S.error = null;
          to('signedIn');
        }
        return ok;
      });
    });
  };
  S.signIn = function (credentials) {
    return act(function () {
      return send(cfg.loginPath, 'POST', credentials || {}, null).then(function (answer) {
        if (answer.status !== 200) {
          S.error = answer.status === 401 ? 'badCredentials' : 'signInFailed';
          to('signedOut', true);
          return false;
        }
        // A different person may have signed in: nothing of the one before stays.
        purge();
        S.user = null;
        remove('u');
        if (!cookie && !take(answer.body)) {
          S.error = 'malformedTokens';
          to('signedOut', true);
          return false;
        }
        S.error = null;
        return loadUser();
      });
    });
  };
  S.signOut = function () {
    return act(function () {
      var stored = pair();
      var told = Promise.resolve();
      if (cfg.logoutPath && (cookie || stored)) told = send(cfg.logoutPath, 'POST', null, stored ? stored.a : null);
      return told.then(function () {
        dropStored();
        purge();
        S.user = null;
        S.error = null;
        to('signedOut', true);
      });
    });
  };
  S.accept = function (body) {
    if (!take(body)) return false;
    S.error = null;
    to('signedIn');
    return true;
  };
  S.call = function (path, method, json) {
    return act(function () { return call(path, method, json); });
  };
  // Re-checks the session now: bearer transport refreshes the pair, cookie transport asks who is
  // signed in.
  S.refresh = function () {
    return act(function () {
      if (cookie) return loadUser();
      return refreshPair().then(function (ok) {
        if (ok) {
          S.error = null;
          to('signedIn');
        }
        return ok;
      });
    });
  };
  return S;
}
