// The tools of one code block: copy, and for live examples editing in place, running on the
// site's server, the result frame and its height, and notes in the page's words. Nothing here
// throws into the page: every failure ends in a note.
function R$code(id, live, words) {
  var $ = function (letter) { return document.getElementById(id + letter); };
  var code = $('c');
  if (!code) return;
  var copy = $('k'), area = $('t'), pre = $('p'), run = $('r'), note = $('n'), frame = $('f');
  var shown = function (el) { return el && el.style.display !== 'none'; };
  var current = function () { return shown(area) ? area.value : code.textContent; };
  if (copy) {
    copy.addEventListener('click', function () {
      if (!navigator.clipboard || !navigator.clipboard.writeText) return;
      navigator.clipboard.writeText(current()).then(function () {
        copy.textContent = words.copied;
        setTimeout(function () { copy.textContent = words.copy; }, 1500);
      }, function () {});
    });
  }
  if (!live) return;
  if (pre && area) {
    pre.addEventListener('click', function () {
      if (shown(area)) return;
      area.value = code.textContent;
      area.style.height = pre.offsetHeight + 'px';
      pre.style.display = 'none';
      area.style.display = 'block';
      area.focus();
    });
  }
  var say = function (key) {
    if (!note) return;
    if (!key) { note.textContent = ''; note.style.display = 'none'; return; }
    note.textContent = words.notes[key] || words.notes.failed;
    note.style.display = 'block';
  };
  var busy = false, waiting = false;
  var release = function () {
    busy = false;
    if (run) { run.disabled = false; run.setAttribute('aria-busy', 'false'); }
  };
  var dark = function () {
    var theme = document.documentElement.getAttribute('data-theme');
    if (theme) return theme === 'dark';
    try { return !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches); } catch (e) { return false; }
  };
  var consented = function () {
    var q = window.quorl;
    return !!(q && q.consent && q.consent.analytics);
  };
  var recolour = function (runs, sent) {
    if (current() !== sent || !Array.isArray(runs)) return;
    var joined = '';
    for (var i = 0; i < runs.length; i++) {
      if (!Array.isArray(runs[i]) || typeof runs[i][0] !== 'string') return;
      joined += runs[i][0];
    }
    if (joined !== sent) return;
    code.textContent = '';
    for (var j = 0; j < runs.length; j++) {
      var span = document.createElement('span');
      span.textContent = runs[j][0];
      if (runs[j][1]) span.style.color = runs[j][1];
      code.appendChild(span);
    }
    if (area) area.style.display = 'none';
    if (pre) pre.style.display = '';
  };
  var answer = function (body, sent) {
    var state = body && body.state;
    if (state === 'ok' && typeof body.document === 'string') {
      if (frame) { frame.srcdoc = body.document; frame.style.display = 'block'; }
      say();
      recolour(body.code, sent);
    } else if (state === 'consentRequired') {
      say('consent');
    } else {
      say(state || 'failed');
    }
  };
  var start = function () {
    if (busy) return;
    if (!consented()) {
      waiting = true;
      say('consent');
      document.dispatchEvent(new CustomEvent('quorl:consent:open'));
      return;
    }
    busy = true;
    if (run) { run.disabled = true; run.setAttribute('aria-busy', 'true'); }
    say();
    var sent = current(), done = false;
    var controller = window.AbortController ? new AbortController() : null;
    var timer = setTimeout(function () {
      if (done) return;
      done = true;
      if (controller) controller.abort();
      release();
      say('failed');
    }, 30000);
    var finish = function () {
      if (done) return false;
      done = true;
      clearTimeout(timer);
      release();
      return true;
    };
    fetch('/_quorl/play', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ consent: true, source: sent, dark: dark() }),
      signal: controller ? controller.signal : undefined
    }).then(function (response) {
      if (response.ok) return response.json();
      if (response.status === 429) return { state: 'tooMany' };
      if (response.status === 503) return { state: 'busy' };
      if (response.status === 413) return { state: 'tooLong' };
      if (response.status === 400) {
        return response.json().then(function (b) {
          return { state: b && b.code === 'too_long' ? 'tooLong' : 'failed' };
        }, function () { return { state: 'failed' }; });
      }
      return { state: 'failed' };
    }).then(function (body) {
      if (finish()) answer(body, sent);
    }, function () {
      if (finish()) say('failed');
    });
  };
  if (run) run.addEventListener('click', start);
  document.addEventListener('quorl:consent', function (e) {
    if (waiting && e.detail && e.detail.analytics === true) {
      waiting = false;
      start();
    }
  });
  window.addEventListener('message', function (e) {
    if (!frame || e.source !== frame.contentWindow || !e.data) return;
    var h = e.data.quorlPlayHeight;
    if (typeof h === 'number' && isFinite(h)) frame.style.height = Math.min(640, Math.max(40, h)) + 'px';
  });
}
