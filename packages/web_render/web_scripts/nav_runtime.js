// R$nav: page navigation and the page's dialogs (elements marked data-quorl-dialog; an open one
// also carries data-quorl-open). Escape and a click on a dialog's own backdrop close the last one.
var R$nav = (function () {
  var openDialogs = function () { return document.querySelectorAll('[data-quorl-dialog][data-quorl-open]'); };
  var api = {
    show: function (p) {
      if (typeof p !== 'string' || p === '') return null;
      if (p[0] === '#') {
        var target = document.getElementById(p.slice(1));
        if (target) target.scrollIntoView({ behavior: 'smooth', block: 'start' });
        return null;
      }
      // Mail and phone addresses go to the visitor's own handler; the page stays.
      if (/^(mailto|tel):/i.test(p)) { location.href = p; return null; }
      if (p.indexOf('://') >= 0 || p.indexOf('//') === 0) {
        var tab = window.open(p, '_blank');
        if (tab) tab.opener = null; else location.href = p;
        return null;
      }
      // A site path; a second slash or a backslash after the first would leave the site.
      var path = p[0] === '/' ? p : '/' + p;
      if (path[1] === '/' || path[1] === '\\') return null;
      location.href = (window.QUORL_PREFIX || '') + path;
      return null;
    },
    showDialog: function (id) {
      var dialog = document.querySelector('[data-quorl-dialog="' + String(id).replace(/["\\]/g, '\\$&') + '"]');
      if (!dialog) return null;
      dialog.style.display = 'flex';
      dialog.setAttribute('data-quorl-open', '');
      var first = dialog.querySelector('button, a[href], input, select, textarea, [tabindex]');
      if (first) first.focus();
      return null;
    },
    close: function () {
      var open = openDialogs();
      if (open.length === 0) { history.back(); return null; }
      var last = open[open.length - 1];
      last.style.display = 'none';
      last.removeAttribute('data-quorl-open');
      return null;
    },
  };
  document.addEventListener('keydown', function (e) { if (e.key === 'Escape') api.close(); });
  document.addEventListener('click', function (e) {
    var t = e.target;
    if (t && t.hasAttribute && t.hasAttribute('data-quorl-dialog') && t.hasAttribute('data-quorl-open')) api.close();
  });
  return api;
})();
