// In-page links scroll to their target and move the focus there.
function _anchor() {
  document.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
    var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!a) return;
    var href = a.getAttribute('href'), hash = href.indexOf('#');
    if (hash < 0) return;
    var path = href.slice(0, hash), id = href.slice(hash + 1);
    if ((path && path !== location.pathname) || !id) return;
    var el = document.getElementById(id);
    if (!el) return;
    e.preventDefault();
    var reduce = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    el.scrollIntoView({ behavior: reduce ? 'auto' : 'smooth', block: 'start' });
    if (history.pushState) history.pushState(null, '', '#' + id);
    if (!el.hasAttribute('tabindex')) {
      el.setAttribute('tabindex', '-1');
      el.addEventListener('blur', function () { el.removeAttribute('tabindex'); }, { once: true });
    }
    el.focus({ preventScroll: true });
  });
}
_anchor();
