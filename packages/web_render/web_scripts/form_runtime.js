// The form runtime over the page's validation rules `R$formRules` (written before this fragment,
// one member per rule the page uses): a field's rules are the JSON list of lists in its
// "data-quorl-rules", each a rule name and its arguments; the first failing rule's message shows
// in the field's error slot. Form actions are "form:submit", "form:save:<field>:<value>" and
// "form:clear:<field>".
var R$form = {
  fields: function (form) {
    return Array.prototype.filter.call(form.querySelectorAll('input, textarea'), function (el) {
      return !!el.getAttribute('name');
    });
  },
  values: function (form) {
    var out = {};
    R$form.fields(form).forEach(function (el) { out[el.getAttribute('name')] = el.value; });
    return out;
  },
  say: function (el, message) {
    var root = (el.closest && el.closest('[data-quorl-field]')) || el.parentElement;
    if (!root) return;
    var slot = root.querySelector('[data-quorl-error]');
    // A field without a slot of its own must not write into a neighbouring field's slot.
    var owner = slot && slot.closest('[data-quorl-field]');
    if (!slot || (owner && !owner.contains(el))) return;
    slot.textContent = message || '';
    slot.style.display = message ? 'inline' : 'none';
    var box = root.querySelector('[data-quorl-box]') || el;
    if (message) box.classList.add('rfield-err');
    else box.classList.remove('rfield-err');
  },
  check: function (el, all) {
    var forced = el.getAttribute('data-quorl-forced');
    if (forced) return forced;
    var text = el.getAttribute('data-quorl-rules');
    if (!text) return null;
    var rules;
    try { rules = JSON.parse(text); } catch (e) { return null; }
    if (!Array.isArray(rules)) return null;
    for (var i = 0; i < rules.length; i++) {
      var rule = rules[i];
      if (!Array.isArray(rule) || rule.length === 0) continue;
      var name = String(rule[0]);
      var test = Object.prototype.hasOwnProperty.call(R$formRules, name) ? R$formRules[name] : null;
      if (!test) return 'No such validator: "' + name + '".';
      var message = test(el.value, rule.slice(1), all || {});
      if (message != null) return message;
    }
    return null;
  },
  act: function (el, action) {
    var form = el && el.closest ? el.closest('form') : null;
    if (!form || typeof action !== 'string') return null;
    if (action === 'form:submit') {
      var ok = R$form.submit(form);
      if (ok && window.R$act && typeof window.R$act['form:submit'] === 'function') return window.R$act['form:submit']();
      return ok;
    }
    var save = /^form:save:([^:]*):([\s\S]*)$/.exec(action);
    var clear = /^form:clear:([\s\S]*)$/.exec(action);
    if (!save && !clear) return null;
    var name = save ? save[1] : clear[1];
    var field = R$form.fields(form).filter(function (f) { return f.getAttribute('name') === name; })[0];
    if (!field) return null;
    field.value = save ? save[2] : '';
    // Bound page variables follow what the field shows.
    field.dispatchEvent(new Event('input', { bubbles: true }));
    return null;
  },
  auto: function () {
    document.querySelectorAll('input[data-quorl-auto="always"], textarea[data-quorl-auto="always"]').forEach(function (el) {
      var form = el.closest('form');
      if (!form) return;
      var run = function () { R$form.say(el, R$form.check(el, R$form.values(form))); };
      run();
      el.addEventListener('input', run);
    });
  },
  submit: function (form) {
    var all = R$form.values(form);
    var failed = false;
    R$form.fields(form).forEach(function (el) {
      var message = R$form.check(el, all);
      R$form.say(el, message);
      if (message != null) failed = true;
    });
    if (failed) return false;
    R$form.fields(form).forEach(function (el) {
      var name = el.getAttribute('name');
      if (typeof state !== 'undefined' && Object.prototype.hasOwnProperty.call(state, name)) state[name] = el.value;
      // A field bound to its Form's variable saves into it under that variable's own key.
      el.dispatchEvent(new Event('quorl:save'));
    });
    return true;
  },
};
window.R$form = R$form;
R$form.auto();
