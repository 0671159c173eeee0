// R$embed: loads the HTML embeds of the page (holders with data-quorl-html); a holder with a
// consent category waits until that category is granted.
var R$embed = (function () {
  var pending = [];
  var granted = {};
  function load(holder) {
    if (holder._quorlEmbedLoaded) return;
    holder._quorlEmbedLoaded = true;
    var url = holder.getAttribute('data-quorl-html');
    if (holder.tagName === 'IFRAME') {
      holder.src = url;
      return;
    }
    fetch(url, { credentials: 'same-origin' })
      .then(function (response) { return response.ok ? response.text() : ''; })
      .then(function (text) {
        holder.innerHTML = text;
        var scripts = holder.querySelectorAll('script');
        for (var i = 0; i < scripts.length; i++) {
          var old = scripts[i];
          var fresh = document.createElement('script');
          for (var j = 0; j < old.attributes.length; j++)
            fresh.setAttribute(old.attributes[j].name, old.attributes[j].value);
          fresh.text = old.text;
          fresh.async = false;
          old.parentNode.replaceChild(fresh, old);
        }
      })
      .catch(function () {});
  }
  function grant(category) {
    if (granted[category]) return;
    granted[category] = true;
    var waiting = [];
    for (var i = 0; i < pending.length; i++) {
      if (pending[i].getAttribute('data-consent') === category) load(pending[i]);
      else waiting.push(pending[i]);
    }
    pending = waiting;
  }
  document.addEventListener('quorl:consent', function (event) {
    var categories = (event.detail && event.detail.categories) || [];
    for (var i = 0; i < categories.length; i++) grant(categories[i]);
  });
  var holders = document.querySelectorAll('[data-quorl-html]');
  for (var i = 0; i < holders.length; i++) {
    var category = holders[i].getAttribute('data-consent');
    if (!category || granted[category]) load(holders[i]);
    else pending.push(holders[i]);
  }
  return { grant: grant };
})();
