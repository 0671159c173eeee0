// R$video: every video of the page ("data-quorl-video" = id) reporting its state, position and
// duration, with its loading, ready and error slots. Only one video plays at a time, and a video
// that becomes hidden (no boxes, or inside a switcher case faded to opacity 0) pauses until it
// shows again; background videos ("data-quorl-video-background") are never paused for that.
var R$video = (function () {
  var videos = [];
  var observer = null, checkQueued = false;
  var hidden = function (el) {
    if (el.getClientRects().length === 0) return true;
    for (var c = el.closest('[data-quorl-case]'); c; c = c.parentElement && c.parentElement.closest('[data-quorl-case]')) {
      if (getComputedStyle(c).opacity === '0') return true;
    }
    return false;
  };
  var pauseOthers = function (v) {
    videos.forEach(function (o) { if (o !== v && !o.el.paused) o.el.pause(); });
  };
  var check = function () {
    checkQueued = false;
    videos.forEach(function (v) {
      if (v.background) return;
      var h = hidden(v.el);
      if (h && !v.el.paused) { v.hiddenPause = true; v.el.pause(); }
      else if (!h && v.hiddenPause && v.el.paused && v.el.hasAttribute('autoplay')) { v.hiddenPause = false; v.start(); }
    });
  };
  var watch = function () {
    if (observer || typeof MutationObserver !== 'function' || !document.body) return;
    observer = new MutationObserver(function () {
      if (checkQueued) return;
      checkQueued = true;
      setTimeout(check, 0);
    });
    observer.observe(document.body, { attributes: true, attributeFilter: ['style', 'class', 'hidden'], childList: true, subtree: true });
  };
  var slotOf = function (s) {
    if (s === 'loading' || s === 'buffering') return 'loading';
    if (s === 'error' || s === 'unavailable') return 'error';
    return 'ready';
  };
  return function (id, onState, onPos, onDur, slots) {
    var el = document.querySelector('video[data-quorl-video="' + id + '"]');
    var idle = function () {};
    if (!el) return { play: idle, pause: idle, seek: idle };
    var v = { el: el, background: el.hasAttribute('data-quorl-video-background'), hiddenPause: false };
    var report = function (s) {
      onState(s);
      if (!slots) return;
      var shown = slotOf(s);
      slots.forEach(function (slot) {
        var node = document.getElementById(slot[0]);
        if (node) node.style.display = slot[1] === shown ? slot[2] : 'none';
      });
    };
    v.start = function () {
      pauseOthers(v);
      var p;
      try { p = el.play(); } catch (e) { report('error'); return; }
      if (p && typeof p.catch === 'function') p.catch(function () { report('error'); });
    };
    el.addEventListener('loadstart', function () { report('loading'); });
    el.addEventListener('waiting', function () { report('buffering'); });
    el.addEventListener('playing', function () { report('playing'); });
    el.addEventListener('play', function () {
      if (!v.background && hidden(el)) { v.hiddenPause = true; el.pause(); return; }
      pauseOthers(v);
      report('playing');
    });
    el.addEventListener('pause', function () { if (!el.ended) report('paused'); });
    el.addEventListener('ended', function () { report('ended'); });
    el.addEventListener('error', function () { report('error'); });
    el.addEventListener('timeupdate', function () { onPos(el.currentTime || 0); });
    el.addEventListener('durationchange', function () { if (isFinite(el.duration)) onDur(el.duration); });
    videos.push(v);
    if (!v.background) watch();
    return {
      play: function () { v.hiddenPause = false; v.start(); return null; },
      pause: function () { v.hiddenPause = false; el.pause(); return null; },
      seek: function (s) { var n = Number(s); try { el.currentTime = isNaN(n) ? 0 : n; } catch (e) { /* not seekable yet */ } return null; },
    };
  };
})();
