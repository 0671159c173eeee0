// Calls fn every ms milliseconds for as long as it returns exactly true.
function _ticker(ms, fn) {
  var timer = setInterval(function () {
    var keep = false;
    try { keep = fn() === true; } finally { if (!keep) clearInterval(timer); }
  }, ms);
}
