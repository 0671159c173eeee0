// The page's request headers go only to the page's own origin and the origins the site lists:
// they may carry credentials that no other site should see.
function _hheaders(address) {
  try {
    var origin = new URL(address, location.href).origin;
    if (origin === location.origin || _rhdrOrigins.indexOf(origin) >= 0) return _rhdr;
  } catch (e) {}
  return {};
}
// Sets one request header; an empty value removes it.
function _hset(name, value) {
  if (value === null || value === undefined) delete _rhdr[name];
  else _rhdr[name] = String(value);
}
