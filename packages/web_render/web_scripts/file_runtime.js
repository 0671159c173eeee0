// R$file: opens or downloads a project file through a temporary link.
var R$file = (function () {
  var follow = function (path, name, save) {
    if (typeof path !== 'string' || path === '') return null;
    var link = document.createElement('a');
    link.href = path[0] === '/' || path.indexOf('://') >= 0 ? path : '/' + path;
    if (save) link.setAttribute('download', name == null ? '' : String(name)); else link.target = '_blank';
    document.body.appendChild(link);
    link.click();
    link.remove();
    return null;
  };
  return {
    open: function (path, name) { return follow(path, name, false); },
    save: function (path, name) { return follow(path, name, true); },
  };
})();
