/*
 * Builds the page's client script as one text: a function run at once that holds the reactive
 * state, the runtimes it needs, the effects and the start statements. A writer used for one page
 * first runs collectors over the page records and the node bindings; they append to shared lists
 * of effects, starts, late lines and service lines, and note the variables those pieces use. The
 * body is put together only when the lists are complete, because the pieces themselves decide
 * which runtimes and state keys are written. The runtime and operator tables are chosen last, from
 * the finished body, and placed in front of it.
 */
#include "web_render/client_script.h"

#include "base/number_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/action_script.h"
#include "web_render/binding_script.h"
#include "web_render/builders/paint/svg_paint_props.h"
#include "web_render/client_list_script.h"
#include "web_render/compile_warning.h"
#include "web_render/data_script.h"
#include "web_render/icon_web_names.h"
#include "web_render/js_emitter.h"
#include "web_render/js_runtime_table.h"
#include "web_render/number_format.h"
#include "web_render/origin_model.h"
#include "web_render/script_compaction.h"
#include "web_render/service_scripts.h"
#include "web_render/web_namespaces.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"
#include "web_render/web_scripts.h"

#include <QHash>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>

namespace quorl {

namespace {

// Whether a click attribute of the tree calls the form runtime.
bool callsFormRuntime(const WebNode& root)
{
    std::vector<const WebNode*> pending = {&root};
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        if (const QString* click = node->attributes.find(u"onclick");
            click && click->contains(QLatin1String("R$form.")))
            return true;
        // The answer is yes or no, so the order of the visit does not matter and children are
        // pushed unreversed. walk has to reverse them because its order shows in the output.
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    return false;
}

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// The attributes whose values are addresses: the browser computes them, so they pass the guard.
bool isGuardedUrlAttribute(const QString& name)
{
    return name == u"href" || name == u"src" || name == u"poster" || name == u"action" ||
           name == u"formaction";
}

// Attributes a binding may never write: event handlers and inline documents would run the value.
bool isForbiddenAttribute(const QString& name)
{
    // HTML attribute names ignore case, so "OnClick" has to be refused just like "onclick". The
    // prefix test covers every event handler attribute without a list that would need extending.
    return name.startsWith(QLatin1String("on"), Qt::CaseInsensitive) ||
           name.compare(u"srcdoc", Qt::CaseInsensitive) == 0;
}

// The plain variable below a member view: its key is the one the state holds.
VariableRef plainOf(const VariableRef& variable)
{
    // The cast gives null for a plain variable and for a null pointer, so both come back
    // unchanged; only a member view is replaced by its base.
    if (const auto* member = dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get())) {
        // The base arrives as a bare reference. shared_from_this joins the ownership it already
        // has; a new shared_ptr made from its address would be a second owner and delete the
        // variable twice.
        QuorlSubscribeVariable& base = member->plainBase();
        return std::static_pointer_cast<QuorlSubscribeVariable>(base.shared_from_this());
    }
    return variable;
}

// What an effect writes, for the fan-out; none without an element id to find it by.
std::optional<EffectFan> fanOf(const QString& id, QString property, const QString& value)
{
    // Without an id the effect is still written, just on its own: addEffect takes the missing fan
    // as "do not merge this one".
    if (id.isEmpty())
        return std::nullopt;
    return EffectFan{id, std::move(property), value};
}

// A runtime name ends at the first character outside this ASCII set, such as the dot, bracket or
// space that follows it in script text.
bool isScriptNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'$';
}

// Notes every runtime name the text holds: "R$" + name + "." (the namespace a call goes
// through, "R$." for the runtime table) and "__quorl" + name. Each search jumps to the next "$"
// or "__quorl", so the text is read quickly, not character by character.
// `last` is the name noted last, kept between texts.
void noteRuntimeNames(const QString& text, QSet<QString>& names, QString& last)
{
    const QStringView view(text);
    const auto nameEnd = [&](qsizetype from) {
        while (from < view.size() && isScriptNameChar(view[from]))
            ++from;
        return from;
    };
    // The search starts at 1 because the character before each "$" is read, and a "$" at position
    // 0 has none.
    for (qsizetype dollar = view.indexOf(u'$', 1); dollar >= 0;
         dollar = view.indexOf(u'$', dollar + 1)) {
        if (view[dollar - 1] != u'R')
            continue;
        // For "R$nav.go()" the "$" is at 1, the name ends at 5 where the dot is, and the slice
        // from 0 with length 5 + 2 - 1 = 6 is "R$nav.", dot included. "R$." gives length 3 in the
        // same way. A name followed by anything but a dot, as in "R$video(", is not noted, so a
        // runtime called like that has to be chosen by other means.
        const qsizetype end = nameEnd(dollar + 1);
        if (end >= view.size() || view[end] != u'.')
            continue;
        // Pieces name the same few namespaces over and over: a repeat costs no new text.
        const QStringView name = view.sliced(dollar - 1, end + 2 - dollar);
        if (name != last) {
            last = name.toString();
            names.insert(last);
        }
    }
    // The matcher is built once and reused by every call. The 7 added below is the length of
    // "__quorl", so "window.__quorlTween(" yields "__quorlTween", with neither a dot nor the
    // bracket.
    static const QStringMatcher quorlName(u"__quorl");
    for (qsizetype at = quorlName.indexIn(view); at >= 0; at = quorlName.indexIn(view, at + 1))
        names.insert(view.sliced(at, nameEnd(at + 7) - at).toString());
}

// A runtime object of the body whose members are chosen once the body is complete: its place in
// the body, its full text, the prefix the page calls it by ("R$nav."), the line that opens its
// object of members and the prefix its members call each other by.
struct TrimmedRuntime {
    // Position of the empty entry reserved in the body. It holds only while nothing before it is
    // inserted or removed, which is why body() fills these entries before it drops the frame
    // helper.
    qsizetype index = 0;
    QString text;
    QString prefix;
    QString objectLine;
    QString innerPrefix;
};

// Writes each runtime object into its place with the members that the body (the runtimes
// included) calls through its prefix.
void writeTrimmedRuntimes(QStringList& body, const std::vector<TrimmedRuntime>& runtimes)
{
    if (runtimes.empty())
        return;
    // The reserved entries are still empty here, so the full runtime texts are added to the search
    // by hand. A member that one runtime calls on another through its page prefix is thus kept
    // even if the rest of the page never calls it. The text is built once, before any entry is
    // filled, so the result does not depend on the order of the runtimes.
    QString whole = body.join(u'\n');
    for (const TrimmedRuntime& runtime : runtimes)
        whole += u'\n' + runtime.text;
    for (const TrimmedRuntime& runtime : runtimes) {
        // Page calls are searched by the outer prefix. The inner prefix is handed on separately,
        // because members reach each other through the object's local name ("api." or "store.")
        // and such calls never show the page prefix.
        const QSet<QString> named = namesCalledAs(whole, runtime.prefix);
        body[runtime.index] = leanScript(
            withMembersNamed(runtime.text, runtime.objectLine, runtime.innerPrefix, named));
    }
}

// Collects the pieces of one page's script and assembles them. An object serves one call of
// write(): its lists only grow, and mentions() reads them a single time. The emitter's callback
// and the sink both point back at this object, so it must not be copied, and the inputs, origin
// model and page state are held by reference and have to outlive it.
class ClientScriptWriter {
public:
    // The origins and page pointers are dereferenced at once; emitClientScript tests both before
    // it makes a writer.
    explicit ClientScriptWriter(const ClientScriptInputs& inputs)
        : m_in(inputs)
        , m_origins(*inputs.origins)
        , m_page(*inputs.page)
        , m_emitter([this](const QuorlSubscribeVariable& variable) { return keyOf(variable); })
    {}

    QString write();

private:
    // Each variable's key is written once per binding that reads it: it is made once.
    QString keyOf(const QuorlSubscribeVariable& variable) const
    {
        // The cache goes by the variable's address, so a variable has to stay alive as long as the
        // writer does. It is filled from const methods, hence the mutable map.
        auto key = m_keys.constFind(&variable);
        if (key == m_keys.constEnd())
            key = m_keys.insert(&variable, m_origins.jsKey(variable));
        return *key;
    }
    QStringList keysOf(const ScriptVariables& variables)
    {
        // Subscriptions are made on plain variables: an effect that reads two members of one
        // object gets that object's key once. A repeated key would register the function twice
        // under it, and each change would then run the effect twice.
        QStringList keys;
        for (const VariableRef& variable : variables) {
            const QString key = keyOf(*plainOf(variable));
            if (!keys.contains(key))
                keys.append(key);
        }
        return keys;
    }
    void use(const ScriptVariables& variables)
    {
        // The state declares what is noted here, so a piece that names a variable has to report it
        // or its key may be absent from the state. Member views are noted as their base, and the
        // order of first use is kept because it becomes the order of the declarations.
        for (const VariableRef& variable : variables) {
            const VariableRef plain = plainOf(variable);
            if (std::find(m_used.begin(), m_used.end(), plain) == m_used.end())
                m_used.push_back(plain);
        }
    }
    void addEffect(QString code, const ScriptVariables& reads, std::optional<EffectFan> fan = {})
    {
        // Noting the reads here means callers need to report only the variables their code writes.
        // An effect with no reads has no key that could run it again.
        use(reads);
        m_effects.push_back(ScriptEffect{std::move(code), keysOf(reads), std::move(fan)});
    }
    // Reports a piece whose expression has no script form. The callers then leave that piece out
    // and go on with the next one; only collectScriptedLoops still writes its loop, with the pause
    // setting worked out another way.
    void warnHandler(const UnsupportedExpression& failure)
    {
        if (m_in.warn)
            m_in.warn(web_warning::noopAction,
                      QStringLiteral("обработчик не собирается для веба (") + failure.message() +
                          QStringLiteral(") — нажатие ничего не сделает"));
    }

    // The collectors append to the lists below and never look at what others have added, but their
    // order in write() is the order of the lines in the script.
    void collectPublished();
    void collectSwitchers();
    void walk(const WebNode& root);
    void bindNode(const WebNode& node, const Binding& binding);
    void bindEvent(const WebNode& node, const Binding& binding);
    void bindValue(const WebNode& node, const Binding& binding, const VariableRef& variable);
    // `id` is the element's id ("r" + number; empty when the script finds it otherwise),
    // `element` the script that finds it.
    void bindAttribute(const QString& id, const QString& element, const Binding& binding,
                       BindingValueJs value);
    void collectStorageWriteBack();
    void collectClipboards();
    void collectSizeClients();
    void collectTickers();
    void collectClientLists();
    void collectScrollLock();
    void collectRunEffects();
    void collectActionTable();
    void collectLifecycleToggles();
    void collectAnimatedNumbers();
    void collectArcs();
    void collectDashes();
    void collectScriptedLoops();
    void collectMotionMounts();
    void collectSensorMounts();
    void collectScrollData();
    void collectServices();
    // The rule names the page's fields use first; empty without any.
    [[nodiscard]] QStringList formRuleNames() const;
    // "state.<key> = <value>; " for a variable that is set and is not a member view, else nothing.
    [[nodiscard]] QString assignJs(const VariableRef& variable, const QString& value);
    // A reactive argument as script (noting its variables in `reads`): a variable's state slot or
    // an expression's translation; none for anything else.
    [[nodiscard]] std::optional<QString> reactiveArgJs(const Value& source, ScriptVariables& reads);
    [[nodiscard]] std::vector<VariableRef> declaredVariables() const;
    [[nodiscard]] QString initialiserOf(const VariableRef& variable) const;
    [[nodiscard]] QString body();
    // Whether an effect, a start statement or a block holds the text, a runtime name ("R$nav."
    // or the start of one such as "__quorlTween"); asked only once every piece is collected.
    [[nodiscard]] bool mentions(const QString& text);

    const ClientScriptInputs& m_in;
    const OriginModel& m_origins;
    const WebPageState& m_page;
    mutable QHash<const QuorlSubscribeVariable*, QString> m_keys;
    JsEmitter m_emitter;

    std::vector<ScriptEffect> m_effects;
    QStringList m_starts;
    // Plain variables only, without repeats, in order of first use. Their number per page is
    // expected to suit a linear search, which keeps that order without a second container.
    std::vector<VariableRef> m_used;
    // Written after the state: the page's action table, then statements that give state keys
    // their service functions.
    QStringList m_lateBlock;
    QStringList m_serviceBlock;
    // The runtime names the pieces hold, read on the first question.
    QSet<QString> m_mentioned;
    // Once set, pieces added later are not seen by mentions(), so no collector may run after the
    // first question.
    bool m_mentionsRead = false;
    // The data and service pieces write through this.
    class Sink final : public ScriptSink {
    public:
        explicit Sink(ClientScriptWriter& writer)
            : m_writer(writer)
        {}
        void addEffect(QString code, const ScriptVariables& reads) override
        {
            m_writer.addEffect(std::move(code), present(reads));
        }
        void use(const ScriptVariables& variables) override { m_writer.use(present(variables)); }
        JsEmitter& emitter() override { return m_writer.m_emitter; }

    private:
        static ScriptVariables present(const ScriptVariables& variables)
        {
            // Null entries are dropped because use() and keysOf() go on to read the variable's
            // key, which needs an object behind the pointer.
            ScriptVariables set;
            std::copy_if(variables.begin(), variables.end(), std::back_inserter(set),
                         [](const VariableRef& variable) { return variable != nullptr; });
            return set;
        }
        ClientScriptWriter& m_writer;
    };
    Sink m_sink{*this};
    QString m_routeQuery;
    // These flags are set while collecting and read in body(), each switching on the runtime that
    // the collected code calls. They are needed because "_rurl(" and similar calls are not names
    // that mentions() can find.
    bool m_usesColor = false;
    bool m_usesUrlGuard = false;
    bool m_usesClientLists = false;
};

// ---- Phase 1: effects before the node walk

void ClientScriptWriter::collectPublished()
{
    // The page records hold bare state keys here, not variables, so the effects are made directly
    // and nothing is noted as used. For a value key "size" the effect is _pubVar('v-size'), run
    // whenever state.size is set; the flag keys below get the prefix "b-" so that the same key can
    // be published in both forms.
    for (const QString& key : m_page.cssValueVars)
        m_effects.push_back(
            ScriptEffect{QStringLiteral("_pubVar('v-") + key + QStringLiteral("');"), {key}, {}});
    for (const QString& key : m_page.cssFlagVars)
        m_effects.push_back(
            ScriptEffect{QStringLiteral("_pubVar('b-") + key + QStringLiteral("');"), {key}, {}});
}

// Shows the one case of each group whose name equals the variable's value. Both sides are compared
// as text because an attribute is always text: the number 2 matches the case "2". Hidden cases are
// made transparent rather than removed, so they keep their place in the layout, and they lose
// pointer events so that an unseen case lying on top does not take the clicks.
void ClientScriptWriter::collectSwitchers()
{
    for (const WebSwitcher& switcher : m_page.switchers) {
        if (!switcher.variable)
            continue;
        const QString value = m_emitter.readVariable(switcher.variable);
        addEffect(QStringLiteral("document.querySelectorAll('[data-quorl-switch=\"") +
                      intToText(switcher.group) +
                      QStringLiteral("\"] > [data-quorl-case]').forEach(function (_c) { var _on = "
                                     "_c.getAttribute('data-quorl-case') === String(") +
                      value +
                      QStringLiteral("); _c.style.opacity = _on ? '1' : '0'; "
                                     "_c.style.pointerEvents = _on ? '' : 'none'; });"),
                  {switcher.variable});
    }
}

// ---- Phase 4: node bindings

void ClientScriptWriter::walk(const WebNode& root)
{
    // Depth first, a node's bindings before its children, without recursion.
    std::vector<const WebNode*> pending = {&root};
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        for (const Binding& binding : node->bindings) {
            // A node without a number has nothing the script could find it by, and bindings with
            // another placement are not this writer's work. The children of a skipped node are
            // still visited.
            if (binding.placement == Placement::clientJs && node->rid)
                bindNode(*node, binding);
        }
        // The stack hands out its last entry first, so children a, b are pushed as b, a and
        // visited as a, b. Effects, listeners and state keys therefore follow document order.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(*child);
    }
}

// Sends a binding to the code for its target. Events and two-way values go first because they need
// a listener or a variable and not just a value; the others share one translation of the value and
// differ in how they write it to the element.
void ClientScriptWriter::bindNode(const WebNode& node, const Binding& binding)
{
    if (binding.target == BindTarget::event || binding.target == BindTarget::navItem) {
        bindEvent(node, binding);
        return;
    }
    // A two-way value needs a variable to write the user's input to, so any other source is passed
    // over here.
    if (binding.target == BindTarget::value) {
        if (const VariableRef variable = quorlVariableOf(binding.source))
            bindValue(node, binding, variable);
        return;
    }
    std::optional<BindingValueJs> value;
    try {
        value = bindingValueJs(binding, m_emitter);
    } catch (const UnsupportedExpression&) {
        // The node keeps the value it was built with.
        return;
    }
    // No value means there is nothing to follow in the browser, so the element is left as the HTML
    // has it.
    if (!value)
        return;
    m_usesColor = m_usesColor || value->usesColor;
    // Fan-out finds its elements by id, so a node the script finds otherwise is never fanned.
    const QString id =
        hasGeneratedElementId(node) ? QStringLiteral("r") + intToText(*node.rid) : QString();
    const QString element = nodeElementJs(node);
    switch (binding.target) {
    case BindTarget::text:
        // The value goes in through textContent, so markup inside it is shown as characters and
        // not parsed. The same property name and value are repeated for the fan-out, which must
        // come to the same result as this code.
        addEffect(QStringLiteral("var _n = ") + element +
                      QStringLiteral("; if (_n) _n.textContent = ") + value->script + u';',
                  value->reads, fanOf(id, QStringLiteral("text"), value->script));
        return;
    case BindTarget::style:
        if (binding.name.isEmpty() || binding.state)
            return;
        // setProperty takes the CSS spelling of a name, such as "background-color", and also
        // custom properties, which assignment to a field of the style object does not.
        addEffect(QStringLiteral("var _n = ") + element +
                      QStringLiteral("; if (_n) _n.style.setProperty(") +
                      scriptStringLiteral(binding.name) + QStringLiteral(", ") + value->script +
                      QStringLiteral(");"),
                  value->reads, fanOf(id, QStringLiteral("style:") + binding.name, value->script));
        return;
    case BindTarget::attribute:
        if (!binding.name.isEmpty() && !isForbiddenAttribute(binding.name))
            bindAttribute(id, element, binding, std::move(*value));
        return;
    default:
        return;
    }
}

void ClientScriptWriter::bindAttribute(const QString& id, const QString& element,
                                       const Binding& binding, BindingValueJs value)
{
    const QString name = scriptStringLiteral(binding.name);
    const QString coerce = binding.coerce.value_or(QString());
    // A boolean attribute counts by its presence, so the text "false" would still switch it on;
    // toggleAttribute adds or removes it instead. The property is set too, because for names such
    // as "checked" the attribute is only the default once the user has touched the control. The
    // "in" test skips names that have no property. The value itself is never written as text,
    // which is why this branch returns before the address guard.
    if (coerce == u"flag") {
        addEffect(QStringLiteral("var _n = ") + element +
                      QStringLiteral("; if (_n) { var _b = R$op.t(") + value.script +
                      QStringLiteral("); _n.toggleAttribute(") + name +
                      QStringLiteral(", _b); if (") + name + QStringLiteral(" in _n) _n[") + name +
                      QStringLiteral("] = _b; }"),
                  value.reads);
        return;
    }
    QString guarded = value.script;
    // From here on only the guarded form is used, in the effect and in its fan-out value alike, so
    // merging effects cannot drop the guard. The flag makes body() write the guard function;
    // without it the call would name a function that does not exist.
    if (isGuardedUrlAttribute(binding.name)) {
        guarded = QStringLiteral("_rurl(") + value.script + u')';
        m_usesUrlGuard = true;
    }
    // Attribute and property get the same value, computed once in _v. This is for names where the
    // live property goes its own way after the first user input and setting the attribute alone
    // would no longer show.
    if (coerce == u"prop") {
        addEffect(QStringLiteral("var _n = ") + element + QStringLiteral("; if (_n) { var _v = ") +
                      guarded + QStringLiteral("; _n.setAttribute(") + name +
                      QStringLiteral(", _v); if (") + name + QStringLiteral(" in _n) _n[") + name +
                      QStringLiteral("] = _v; }"),
                  value.reads);
        return;
    }
    // The kind of address can change while the page is open, so both outcomes are written.
    // "/about" and "#top" contain no "://" and do not start with "//", so they take away the
    // target and rel that an earlier outside address may have set. String() is there because the
    // test needs text, whatever the value's type.
    if (binding.name == u"href") {
        // An outside address opens in a new tab that cannot reach back into the page.
        addEffect(
            QStringLiteral("var _n = ") + element + QStringLiteral("; if (_n) { var _v = String(") +
                guarded +
                QStringLiteral("); _n.setAttribute('href', _v); if (_v.indexOf('://') >= 0 || "
                               "_v.indexOf('//') === 0) { _n.setAttribute('target', "
                               "'_blank'); _n.setAttribute('rel', 'noopener noreferrer'); } "
                               "else { _n.removeAttribute('target'); "
                               "_n.removeAttribute('rel'); } }"),
            value.reads, fanOf(id, QStringLiteral("attr:href"), guarded));
        return;
    }
    // The plain case: the attribute alone is written. The property name in the fan-out carries the
    // attribute's name, so effects on different attributes are told apart.
    addEffect(QStringLiteral("var _n = ") + element + QStringLiteral("; if (_n) _n.setAttribute(") +
                  name + QStringLiteral(", ") + guarded + QStringLiteral(");"),
              value.reads, fanOf(id, QStringLiteral("attr:") + binding.name, guarded));
}

// Turns an event binding into a start statement, by what its source is: a callback's body, a
// variable that holds a function, or an expression with an action as its value. Elements are
// reached through "?.", so one that is not in the document is passed over and the start statements
// after it still run.
void ClientScriptWriter::bindEvent(const WebNode& node, const Binding& binding)
{
    const QString element = nodeElementJs(node);
    const QString event = binding.name.isEmpty() ? QStringLiteral("click") : binding.name;
    if (const auto callback = binding.source.hostAs<QuorlCallbackVariable>()) {
        if (!callback->expression())
            return;
        QString statements;
        QString arguments;
        try {
            // Everything that can throw is done before anything is noted or appended, so a handler
            // that fails leaves no half-written listener behind, only the warning.
            statements = m_emitter.translateStatements(*callback->expression());
            for (const QString& name : callback->argumentNames())
                (void)m_emitter.argument(name);
            arguments =
                callbackArgsJs(callback->argumentNames(), QStringLiteral("ev"), binding.coerce);
        } catch (const UnsupportedExpression& failure) {
            warnHandler(failure);
            return;
        }
        // The handler assigns these variables through the state, so their keys have to be declared
        // there.
        use(writesOf(*callback->expression()));
        // The item's number is fixed at build time and passed to an inner function under the
        // handler's own parameter name. With the parameter "i" and index 2 the listener runs
        // (function (i) { ... })(2). The inner function also keeps that name away from the rest of
        // the script. An item without an index passes 0.
        if (binding.target == BindTarget::navItem) {
            // The handler's own name for the index, else `index`.
            const QString parameter = callback->argumentNames().isEmpty()
                                          ? QStringLiteral("index")
                                          : callback->argumentNames().front();
            m_starts.append(element +
                            QStringLiteral("?.addEventListener('click', function () { (function "
                                           "(") +
                            parameter + QStringLiteral(") { ") + statements +
                            QStringLiteral(" })(") + intToText(binding.index.value_or(0)) +
                            QStringLiteral("); });"));
            return;
        }
        // Browsers have no such event: it stands for a press anywhere outside the element, so the
        // listener sits on the document. contains() is also true for the element itself, so
        // neither a press on it nor one inside it counts. The element is looked up on every press,
        // and nothing runs while it is absent.
        if (event == u"dismiss") {
            m_starts.append(QStringLiteral("document.addEventListener('pointerdown', function (ev) "
                                           "{ var _n = ") +
                            element +
                            QStringLiteral("; if (!_n || _n.contains(ev.target)) return; ") +
                            arguments + statements + QStringLiteral(" });"));
            return;
        }
        // The guard text calls the event "_e" while listeners here call it "ev", so "_e.key ===
        // 'Enter'" becomes "ev.key === 'Enter'". The replacement is purely textual and made on a
        // copy, leaving the binding as it was. The test is placed before the arguments and
        // statements, so a refused event runs neither.
        QString filter;
        if (binding.guard)
            filter = QStringLiteral("if (!(") +
                     QString(*binding.guard).replace(QStringLiteral("_e."), QStringLiteral("ev.")) +
                     QStringLiteral(")) return; ");
        m_starts.append(element + QStringLiteral("?.addEventListener(") +
                        scriptStringLiteral(event) + QStringLiteral(", function (ev) { ") + filter +
                        arguments + statements + QStringLiteral(" });"));
        return;
    }
    // The variable is read when the event comes, not when the listener is added. Functions put
    // into the state later, such as the copy function of a clipboard or the controls of a video,
    // are therefore found, and until then a click does nothing.
    if (const VariableRef variable = quorlVariableOf(binding.source)) {
        use({variable});
        m_starts.append(element + QStringLiteral("?.addEventListener(") +
                        scriptStringLiteral(event) + QStringLiteral(", function () { var _f = ") +
                        m_emitter.readVariable(variable) +
                        QStringLiteral("; if (typeof _f === 'function') _f(); });"));
        return;
    }
    // The expression is evaluated at each event, and its value is handled as an action. The
    // listener has to stay a plain function and not an arrow: "this" is then the element it was
    // added to, which the action code is given.
    if (const auto expression = binding.source.hostAs<QuorlExpressionContext>()) {
        QString value;
        try {
            value = m_emitter.translateValue(*expression);
        } catch (const UnsupportedExpression& failure) {
            warnHandler(failure);
            return;
        }
        use(readsOf(*expression));
        m_starts.append(element + QStringLiteral("?.addEventListener(") +
                        scriptStringLiteral(event) + QStringLiteral(", function () { ") +
                        runtimeActionJs(value, QStringLiteral("this")) + QStringLiteral(" });"));
    }
}

// Ties a form control and a variable both ways: an effect writes the state to the control's
// property, and a listener writes the user's input back. This does not go round in circles,
// because setting a property from script fires no input event.
void ClientScriptWriter::bindValue(const WebNode& node, const Binding& binding,
                                   const VariableRef& variable)
{
    const QString element = nodeElementJs(node);
    const QString slot = m_emitter.readVariable(variable);
    const QString property =
        scriptStringLiteral(binding.name.isEmpty() ? QStringLiteral("value") : binding.name);
    addEffect(QStringLiteral("var _n = ") + element + QStringLiteral("; if (_n) _n[") + property +
                  QStringLiteral("] = ") + slot + u';',
              {variable});
    // A member view is only shown, not written back. The state's proxy notices assignments to its
    // own keys, and a change inside an object held under a key would run no effects.
    if (dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get()))
        return;
    QString read = QStringLiteral("ev.target.value");
    // The control's value is text unless the binding asks for another type. Number('') is 0, so
    // clearing a number field stores 0, and text that is no number stores NaN.
    if (binding.coerce == u"bool")
        read = QStringLiteral("ev.target.checked");
    else if (binding.coerce == u"number")
        read = QStringLiteral("Number(ev.target.value)");
    // Without an event of its own the binding uses "input", which follows every keystroke;
    // "change" would wait until the edit is finished.
    m_starts.append(element + QStringLiteral("?.addEventListener(") +
                    scriptStringLiteral(binding.writeBackEvent.value_or(QStringLiteral("input"))) +
                    QStringLiteral(", function (ev) { ") + slot + QStringLiteral(" = ") + read +
                    QStringLiteral("; });"));
}

// ---- Phase 2: the service block

void ClientScriptWriter::collectClipboards()
{
    // These two are gathered over all clipboards, because the toast script is shared and written
    // once however many of them show a message.
    bool toast = false;
    bool toastIcons = false;
    for (const WebClipboard& clipboard : m_page.clipboards) {
        // The text becomes part of the function's body, so an expression is worked out at the
        // moment of copying and gives the value the state has then. Any other source is a
        // constant, written as a literal.
        QString text;
        if (const auto expression = clipboard.text.hostAs<QuorlExpressionContext>()) {
            try {
                text = m_emitter.translateValue(*expression);
            } catch (const UnsupportedExpression& failure) {
                warnHandler(failure);
                continue;
            }
            use(readsOf(*expression));
        } else {
            text = jsLiteral(clipboard.text);
        }
        // The function is stored in the state slot of the copy variable, where the variable case
        // of bindEvent finds and calls it. A null or empty text returns before the toast, so no
        // message appears when there was nothing to copy.
        use({clipboard.copy});
        QString line = m_emitter.readVariable(clipboard.copy) +
                       QStringLiteral(" = function () { var _t = ") + text +
                       QStringLiteral("; if (_t == null || _t === '') return; try { if "
                                      "(navigator.clipboard) "
                                      "navigator.clipboard.writeText(String(_t)).catch(function () "
                                      "{}); } catch (e) {}");
        if (!clipboard.message.isEmpty()) {
            toast = true;
            toastIcons = toastIcons || !clipboard.icon.isEmpty();
            line += QStringLiteral(" _rtoast(") + scriptStringLiteral(clipboard.message) +
                    QStringLiteral(", ") +
                    scriptStringLiteral(clipboard.icon.isEmpty()
                                            ? QString()
                                            : IconWebNames::ligature(clipboard.icon)) +
                    QStringLiteral(", ") + intToText(clipboard.durationMs) + QStringLiteral(", ") +
                    scriptStringLiteral(QStringLiteral("quorl-icon ") +
                                        IconWebNames::slugClass(QStringLiteral("material"))) +
                    QStringLiteral(");");
        }
        m_serviceBlock.append(line + QStringLiteral(" };"));
    }
    // The toast's icon part comes only with a toast that shows an icon.
    if (toast) {
        // The helper goes in front of the lines that call it. The block is found by the text of
        // its opening line, leading spaces included, so a change to that line in toast.js has to
        // be made here too.
        const QString script = webScript(QStringLiteral("toast.js"));
        m_serviceBlock.prepend(toastIcons ? script : withoutBlock(script, u"  if (_i) {"));
    }
}

// ---- Service elements and the consent banner

void ClientScriptWriter::collectServices()
{
    // The service code lives outside this class and gets what it needs as inputs, with use() as a
    // callback so that its variables are declared like all others. The parts it returns go to
    // different blocks, and both are in place before body() asks which runtimes are mentioned.
    ServiceScriptInputs inputs;
    inputs.emitter = &m_emitter;
    inputs.page = &m_page;
    inputs.origins = &m_origins;
    inputs.use = [this](const ScriptVariables& variables) { use(variables); };
    inputs.warn = m_in.warn;
    inputs.consentAnalytics = m_in.consentAnalytics;
    inputs.consentMarketing = m_in.consentMarketing;
    ServiceScript script = serviceScript(inputs);
    m_serviceBlock.append(script.serviceLines);
    m_lateBlock.append(script.consentLines);
}

QStringList ClientScriptWriter::formRuleNames() const
{
    // No root and no answer from the search both become an empty list, so callers have one test
    // for "no rules".
    if (!m_in.root)
        return {};
    return validatorNamesIn(*m_in.root).value_or(QStringList());
}

// ---- Phase 5: storage write-back

void ClientScriptWriter::collectStorageWriteBack()
{
    for (const VariableRef& variable : m_origins.pageVariables()) {
        if (!m_origins.isStorage(*variable))
            continue;
        // Stores the variable at each change, and once at the start, since registering an effect
        // also runs it. The name and the session digit ('1' for session scope, '0' otherwise) have
        // to be the same as in initialiserOf, or the next load would look for the value in another
        // place.
        addEffect(QStringLiteral("_rstoreSet(") + scriptStringLiteral(m_origins.nameOf(*variable)) +
                      QStringLiteral(", ") + m_emitter.readVariable(variable) +
                      QStringLiteral(", ") + (m_origins.isSessionScoped(*variable) ? u'1' : u'0') +
                      QStringLiteral(");"),
                  {variable});
    }
}

// ---- Mount statements: layout sizes and scroll offsets

QString ClientScriptWriter::assignJs(const VariableRef& variable, const QString& value)
{
    // Callers join these results and test whether the whole is empty, so an output nobody listens
    // to costs nothing and a mount with no outputs is not written. The trailing "; " lets several
    // assignments follow each other directly.
    if (!variable || dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get()))
        return {};
    use({variable});
    return m_emitter.readVariable(variable) + QStringLiteral(" = ") + value + QStringLiteral("; ");
}

void ClientScriptWriter::collectScrollData()
{
    for (const WebScrollDataClient& client : m_page.scrollDataClients) {
        const QString assignments = assignJs(client.progress, QStringLiteral("_p")) +
                                    assignJs(client.offset, QStringLiteral("_y"));
        if (!assignments.isEmpty())
            m_starts.append(QStringLiteral("_scrollData(function (_p, _y) { ") + assignments +
                            QStringLiteral("});"));
    }
}

void ClientScriptWriter::collectSizeClients()
{
    for (const WebScrollOffsetClient& client : m_page.scrollOffsetClients) {
        if (dynamic_cast<const QuorlMemberSubscribeVariable*>(client.offset.get()))
            continue;
        // The callback assigns to the state at each report, so the variable has to be declared
        // even if no binding shows it.
        use({client.offset});
        m_starts.append(QStringLiteral("_sscroll(") + QString::number(client.id) +
                        QStringLiteral(", function (_y) { ") +
                        m_emitter.readVariable(client.offset) + QStringLiteral(" = _y; });"));
    }
    for (const WebSizeClient& client : m_page.sizeClients) {
        QString assignments;
        for (const auto& [name, variable] : client.outputs) {
            if (dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get()))
                continue;
            use({variable});
            // The output's name decides which measurement it gets: "maxHeight" contains "Height"
            // and takes _h, "maxWidth" falls through to _w. The one other name for a height is
            // listed in full because it does not contain the word.
            const bool height =
                name.contains(QLatin1String("Height")) || name == u"viewportMainAxisExtent";
            assignments += m_emitter.readVariable(variable) + QStringLiteral(" = ") +
                           (height ? QStringLiteral("_h") : QStringLiteral("_w")) +
                           QStringLiteral("; ");
        }
        // With all outputs being member views there is nothing to assign, and measuring the
        // element would be of no use.
        if (assignments.isEmpty())
            continue;
        m_starts.append(QStringLiteral("_size(") + QString::number(client.id) +
                        QStringLiteral(", function (_w, _h) { ") + assignments +
                        QStringLiteral("});"));
    }
}

// ---- Start statements: tickers

void ClientScriptWriter::collectTickers()
{
    for (const WebTicker& ticker : m_page.tickers) {
        std::vector<QString> statements;
        try {
            statements = m_emitter.translate(*ticker.body);
        } catch (const UnsupportedExpression& failure) {
            warnHandler(failure);
            continue;
        }
        use(writesOf(*ticker.body));
        QString body;
        // The last statement is what the ticker function returns and the ones before it are run
        // first: a, b, c gives "a; b; return (c);", and an empty body gives "return (null);".
        // Comparing i + 1 with the size, and not i with size - 1, keeps the unsigned count from
        // wrapping when there are no statements.
        for (std::size_t i = 0; i + 1 < statements.size(); ++i)
            body += statements[i] + QStringLiteral("; ");
        body += QStringLiteral("return (") +
                (statements.empty() ? QStringLiteral("null") : statements.back()) +
                QStringLiteral(");");
        m_starts.append(QStringLiteral("_ticker(") + intToText(ticker.ms) +
                        QStringLiteral(", function () { ") + body + QStringLiteral(" });"));
    }
}

// ---- Client-rendered lists and the scroll lock

void ClientScriptWriter::collectClientLists()
{
    for (const WebClientList& list : m_page.clientLists) {
        // Declared outside the try block, so whatever writeClientListScript filled in before
        // throwing is still here afterwards and is added below like a complete result.
        ClientListScript script;
        try {
            writeClientListScript(list, m_origins, m_emitter, script);
        } catch (const UnsupportedExpression& failure) {
            if (m_in.warn)
                m_in.warn(web_warning::unsupportedValue,
                          QStringLiteral("client list: a row expression cannot run in the browser "
                                         "(") +
                              failure.toText() + QStringLiteral("); the list stays empty"));
        }
        // What was written before a failure stays.
        use(script.used);
        // Functions are the sign that rows can be built, so they bring in the list runtime and the
        // text escaper.
        if (!script.functions.isEmpty()) {
            // Rows escape their texts; only a row with an address guards it.
            m_usesClientLists = true;
            if (std::any_of(script.functions.begin(), script.functions.end(),
                            [](const QString& function) {
                                return function.contains(QLatin1String("_rurl("));
                            }))
                m_usesUrlGuard = true;
        }
        m_serviceBlock.append(script.functions);
        if (!script.effect.isEmpty())
            addEffect(script.effect, script.effectReads);
        m_starts.append(script.starts);
    }
}

void ClientScriptWriter::collectScrollLock()
{
    // Locking works on the document's own scrolling, so a page that does not scroll that way has
    // nothing to lock.
    if (!m_page.scrollLock || m_page.noDocumentScroll)
        return;
    QString value;
    try {
        value = m_emitter.translateValue(*m_page.scrollLock);
    } catch (const UnsupportedExpression& failure) {
        if (m_in.warn)
            m_in.warn(web_warning::unsupportedValue,
                      QStringLiteral("a scroll view's physics cannot follow its variables in the "
                                     "browser (") +
                          failure.toText() + QStringLiteral(") — the page keeps scrolling"));
        return;
    }
    // The second argument of toggle forces the result, so the class follows the value in both
    // directions and running the effect twice changes nothing.
    addEffect(QStringLiteral("document.documentElement.classList.toggle('rlock', String(") + value +
                  QStringLiteral(") === 'never');"),
              readsOf(*m_page.scrollLock));
}

// ---- Phase 5: lifecycle, motion and paint

std::optional<QString> ClientScriptWriter::reactiveArgJs(const Value& source,
                                                         ScriptVariables& reads)
{
    // `reads` grows only for a source that can change, so callers can tell from an empty list that
    // no effect is needed. An expression is translated before its variables are added: if that
    // throws, the list is as it was before the call.
    if (const VariableRef variable = quorlVariableOf(source)) {
        reads.push_back(variable);
        return m_emitter.readVariable(variable);
    }
    if (const auto expression = source.hostAs<QuorlExpressionContext>()) {
        const QString script = m_emitter.translateValue(*expression);
        const ScriptVariables read = readsOf(*expression);
        reads.insert(reads.end(), read.begin(), read.end());
        return script;
    }
    return std::nullopt;
}

void ClientScriptWriter::collectActionTable()
{
    // A name whose body cannot be translated is left out of the table and the others stay usable.
    // Names are quoted as string literals because they need not be valid script identifiers.
    QStringList entries;
    for (const auto& [name, callback] : m_page.namedActions) {
        if (!callback || !callback->expression())
            continue;
        QString statements;
        try {
            statements = m_emitter.translateStatements(*callback->expression());
        } catch (const UnsupportedExpression&) {
            if (m_in.warn)
                m_in.warn(
                    web_warning::noopAction,
                    QStringLiteral("Actions \"") + name +
                        QStringLiteral("\": тело не удалось перевести — действие не сработает"));
            continue;
        }
        use(readsOf(*callback->expression()));
        use(writesOf(*callback->expression()));
        entries.append(scriptStringLiteral(name) + QStringLiteral(": function () { ") + statements +
                       QStringLiteral(" }"));
    }
    // The table is put on window because the whole script runs inside a function: click attributes
    // in the HTML are evaluated outside it and could not see a local name.
    if (!entries.isEmpty())
        m_lateBlock.append(QStringLiteral("window.R$act = {") + entries.join(QStringLiteral(", ")) +
                           QStringLiteral("};"));
}

void ClientScriptWriter::collectRunEffects()
{
    for (const WebRunEffect& run : m_page.runEffects) {
        if (!run.body || !run.body->expression())
            continue;
        QString statements;
        try {
            statements = m_emitter.translateStatements(*run.body->expression());
        } catch (const UnsupportedExpression&) {
            if (m_in.warn)
                m_in.warn(web_warning::noopAction,
                          run.name +
                              QStringLiteral(": тело не удалось перевести — оно не выполнится"));
            continue;
        }
        // The written variables are noted apart from the reads. They are not subscribed to, since
        // the body runs for what it reads and not for what it assigns.
        use(writesOf(*run.body->expression()));
        // A body that runs once reads nothing: it runs at start only.
        addEffect(statements, run.once ? ScriptVariables{} : readsOf(*run.body->expression()));
    }
}

void ClientScriptWriter::collectLifecycleToggles()
{
    for (const WebLifecycleToggle& toggle : m_page.lifecycleToggles) {
        if (!toggle.loaded)
            continue;
        // The error variable is optional, and without one _err is fixed at false, so the error
        // element can never be shown and the ready element depends on loading alone.
        ScriptVariables reads;
        reads.push_back(toggle.loaded);
        QString code = QStringLiteral("var _ok = ") + m_emitter.readVariable(toggle.loaded) +
                       QStringLiteral("; var _err = ");
        if (toggle.error) {
            reads.push_back(toggle.error);
            code += QStringLiteral("!!") + m_emitter.readVariable(toggle.error) + u';';
        } else {
            code += QStringLiteral("false;");
        }
        // Adds the code that shows or hides one of the three elements. An element that is missing
        // or has no number adds nothing, and the other two still work.
        const auto slot = [&](const WebNode* node, const QString& local, const QString& shown) {
            if (!node || !node->rid)
                return;
            // The display to restore is the one recorded for the node. Without a record the empty
            // string is written, which removes the inline value and lets the style sheet decide
            // again.
            const std::optional<QString> display = toggle.displays.value(node);
            code += QStringLiteral(" var ") + local + QStringLiteral(" = ") + nodeElementJs(*node) +
                    QStringLiteral("; if (") + local + u')' + u' ' + local +
                    QStringLiteral(".style.display = ") + shown + QStringLiteral(" ? ") +
                    scriptStringLiteral(display.value_or(QString())) + QStringLiteral(" : 'none';");
        };
        // The conditions exclude each other. Not loaded shows the loading element, even if an
        // error is already set; loaded without an error shows the ready one; loaded with an error
        // shows the error one.
        slot(toggle.loadingNode, QStringLiteral("_l"), QStringLiteral("!_ok"));
        slot(toggle.readyNode, QStringLiteral("_rd"), QStringLiteral("_ok && !_err"));
        slot(toggle.errorNode, QStringLiteral("_er"), QStringLiteral("_ok && _err"));
        addEffect(code, reads);
    }
}

void ClientScriptWriter::collectAnimatedNumbers()
{
    for (const WebAnimatedNumber& number : m_page.animatedNumbers) {
        if (!number.target ||
            dynamic_cast<const QuorlMemberSubscribeVariable*>(number.target.get()))
            continue;
        ScriptVariables reads;
        std::optional<QString> source;
        try {
            source = reactiveArgJs(number.source, reads);
        } catch (const UnsupportedExpression& failure) {
            warnHandler(failure);
            continue;
        }
        // A constant source cannot change in the browser, so there is nothing to animate towards.
        if (!source)
            continue;
        // The target is noted as used but deliberately kept out of the effect's reads. The tween
        // writes it on every frame, and a subscription to it would start the tween again each
        // time.
        use({number.target});
        QString options = QStringLiteral("{dur: ") + intToText(number.durationMs);
        if (number.curve)
            options += QStringLiteral(", curve: ") + scriptStringLiteral(*number.curve);
        options += QStringLiteral(", onFrame: function (_x) { ") +
                   m_emitter.readVariable(number.target) + QStringLiteral(" = _x; }}");
        // The target's state key is passed along as the tween's name, so each animated variable
        // has its own.
        addEffect(QStringLiteral("window.__quorlTween(") +
                      scriptStringLiteral(keyOf(*number.target)) + QStringLiteral(", ") + *source +
                      QStringLiteral(", ") + options + QStringLiteral(");"),
                  reads);
    }
}

void ClientScriptWriter::collectArcs()
{
    for (const WebReactiveArc& arc : m_page.reactiveArcs) {
        if (!arc.node || !arc.node->rid)
            continue;
        ScriptVariables reads;
        // The arguments are positional, so each part has to add exactly one entry: live script for
        // a reactive part, a literal for a fixed number, "null" for anything else. Leaving an
        // entry out would shift the radius and flags that follow.
        QStringList args;
        try {
            for (const Value* part : {&arc.value, &arc.sweep, &arc.startAngle}) {
                if (std::optional<QString> live = reactiveArgJs(*part, reads))
                    args.append(*live);
                else if (part->isNumber())
                    args.append(svgNum(*part));
                else
                    args.append(QStringLiteral("null"));
            }
        } catch (const UnsupportedExpression& failure) {
            warnHandler(failure);
            continue;
        }
        // With three fixed parts the path cannot change after the build, and the one in the HTML
        // is enough.
        if (reads.empty())
            continue;
        args.append({svgNum(arc.cx), svgNum(arc.cy), svgNum(arc.r),
                     arc.filled ? QStringLiteral("true") : QStringLiteral("false"),
                     arc.useCenter ? QStringLiteral("true") : QStringLiteral("false")});
        addEffect(QStringLiteral("var _n = ") + nodeElementJs(*arc.node) +
                      QStringLiteral("; if (_n) _n.setAttribute('d', R$svg.arc(") +
                      args.join(QStringLiteral(", ")) + QStringLiteral("));"),
                  reads);
    }
}

void ClientScriptWriter::collectDashes()
{
    for (const WebDashRecord& record : m_page.dashRecords) {
        if (!record.node || !record.node->rid)
            continue;
        ScriptVariables reads;
        std::optional<QString> draw;
        try {
            draw = reactiveArgJs(record.reactive, reads);
        } catch (const UnsupportedExpression& failure) {
            warnHandler(failure);
            continue;
        }
        // Only a reactive length gets an effect. The length known at build time is handled by
        // collectMotionMounts, for every record whose node has a number.
        if (draw && !reads.empty())
            addEffect(QStringLiteral("R$svg.dash(") + nodeElementJs(*record.node) +
                          QStringLiteral(", ") + *draw + QStringLiteral(");"),
                      reads);
    }
}

void ClientScriptWriter::collectScriptedLoops()
{
    for (const WebScriptedLoop& loop : m_page.scriptedLoops) {
        if (!loop.value || !loop.node ||
            dynamic_cast<const QuorlMemberSubscribeVariable*>(loop.value.get()))
            continue;
        ScriptVariables reads;
        // The pause setting has three forms. A live source becomes a function that reads the state
        // on each call, so the loop sees changes without being started again. A fixed true value
        // becomes a function that always returns true, and a fixed false one stays "null". If the
        // translation throws, the source is judged by its build-time value.
        QString paused = QStringLiteral("null");
        if (loop.paused) {
            std::optional<QString> live;
            try {
                live = reactiveArgJs(*loop.paused, reads);
            } catch (const UnsupportedExpression& failure) {
                warnHandler(failure);
            }
            if (live)
                paused =
                    QStringLiteral("function () { return !!(") + *live + QStringLiteral("); }");
            else if (truthyAtBuild(*loop.paused))
                paused = QStringLiteral("function () { return true; }");
        }
        // The variables are noted for declaration but not subscribed to: the loop is a start
        // statement and asks its pause function itself.
        use(reads);
        use({loop.value});
        QString options = QStringLiteral("{dur: ") + intToText(loop.durationMs);
        if (loop.curve)
            options += QStringLiteral(", curve: ") + scriptStringLiteral(*loop.curve);
        options += QStringLiteral(", delay: ") + intToText(loop.delayMs) +
                   QStringLiteral(", paused: ") + paused + QStringLiteral(", el: ") +
                   (loop.node->rid ? scriptStringLiteral(nodeElementId(*loop.node))
                                   : QStringLiteral("null")) +
                   QStringLiteral(", onFrame: function (_x) { ") +
                   m_emitter.readVariable(loop.value) + QStringLiteral(" = _x; }}");
        m_starts.append(QStringLiteral("window.__quorlLoop(") + options + QStringLiteral(");"));
    }
}

void ClientScriptWriter::collectMotionMounts()
{
    for (const int id : m_page.animatedSizes)
        m_starts.append(QStringLiteral("_animSize(") + QString::number(id) + QStringLiteral(");"));
    // The loop watcher is started once for the page, not once per loop.
    if (m_page.hasCssLoops)
        m_starts.append(QStringLiteral("_loopWatch();"));
    for (const WebDashRecord& record : m_page.dashRecords) {
        if (record.node && record.node->rid)
            m_starts.append(QStringLiteral("R$svg.dash(") + nodeElementJs(*record.node) +
                            QStringLiteral(", ") + svgNum(record.value) + QStringLiteral(");"));
    }
}

// ---- Mount statements: pointer, hover, focus, videos and in-view

void ClientScriptWriter::collectSensorMounts()
{
    for (const WebPointerClient& client : m_page.pointerClients) {
        // Each output that is absent gives an empty text here, so a client with only x assigned
        // still gets its sensor, and one with neither gets none. The hover, focus and in-view
        // mounts below work the same way.
        const QString assignments =
            assignJs(client.x, QStringLiteral("_x")) + assignJs(client.y, QStringLiteral("_y"));
        if (!assignments.isEmpty())
            m_starts.append(QStringLiteral("_pointer(") + QString::number(client.id) +
                            QStringLiteral(", function (_x, _y) { ") + assignments +
                            QStringLiteral("});"));
    }
    for (const WebHoverClient& client : m_page.hoverClients) {
        const QString assignment = assignJs(client.hovered, QStringLiteral("_h"));
        if (!assignment.isEmpty())
            m_starts.append(QStringLiteral("_hover(") + QString::number(client.id) +
                            QStringLiteral(", function (_h) { ") + assignment +
                            QStringLiteral("});"));
    }
    for (const WebFocusClient& client : m_page.focusClients) {
        const QString assignment = assignJs(client.focused, QStringLiteral("_f"));
        if (!assignment.isEmpty())
            m_starts.append(QStringLiteral("_focus(") + QString::number(client.id) +
                            QStringLiteral(", function (_f) { ") + assignment +
                            QStringLiteral("});"));
    }
    for (const WebVideoClient& client : m_page.videoClients) {
        // The name carries the client's number, so several videos in one script do not overwrite
        // each other's variable.
        const QString video = QStringLiteral("_vid") + QString::number(client.id);
        QStringList slots;
        // Each slot is written as three strings: the element's id, the slot's name and the display
        // value, which is empty when none was recorded. Slots without an element to find are
        // dropped.
        for (const WebVideoSlot& slot : client.slots) {
            if (slot.node && slot.node->rid)
                slots.append(u'[' + scriptStringLiteral(nodeElementId(*slot.node)) + u',' +
                             scriptStringLiteral(slot.slot) + u',' +
                             scriptStringLiteral(slot.display.value_or(QString())) + u']');
        }
        // The three callbacks and the slot list are positional, so an output nobody listens to
        // still gets an empty function and a missing list is written as null.
        QString mount = QStringLiteral("var ") + video + QStringLiteral(" = R$video(") +
                        QString::number(client.id) + QStringLiteral(", function (_s) { ") +
                        assignJs(client.status, QStringLiteral("_s")) +
                        QStringLiteral("}, function (_p) { ") +
                        assignJs(client.position, QStringLiteral("_p")) +
                        QStringLiteral("}, function (_d) { ") +
                        assignJs(client.duration, QStringLiteral("_d")) + QStringLiteral("}, ") +
                        (slots.isEmpty() ? QStringLiteral("null")
                                         : u'[' + slots.join(QStringLiteral(", ")) + u']') +
                        QStringLiteral(");");
        // The controls are stored in the state as bare functions. bindEvent calls such a function
        // as _f(), with no object in front, so play, pause and seek must work without "this". For
        // client 3 with a play variable under the key k the line ends in "state.k = _vid3.play;".
        mount += QStringLiteral(" ") + assignJs(client.play, video + QStringLiteral(".play")) +
                 assignJs(client.pause, video + QStringLiteral(".pause")) +
                 assignJs(client.seek, video + QStringLiteral(".seek"));
        m_starts.append(mount.trimmed());
    }
    for (const WebInViewClient& client : m_page.inViewClients) {
        const QString assignments = assignJs(client.visible, QStringLiteral("_v")) +
                                    assignJs(client.amount, QStringLiteral("_a"));
        if (!assignments.isEmpty())
            m_starts.append(
                QStringLiteral("_inView(") + QString::number(client.id) + QStringLiteral(", ") +
                (client.once ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(", function (_v, _a) { ") + assignments + QStringLiteral("}, ") +
                WebNumber::shortest(client.threshold) + QStringLiteral(");"));
    }
}

// ---- Phase 7: the declared variables

std::vector<VariableRef> ClientScriptWriter::declaredVariables() const
{
    // Three sources are joined without repeats: what the pieces use, what is kept in storage, and
    // what the browser changes. Storage variables are declared whether or not a binding shows
    // them, since the stored value is read and written through the state.
    std::vector<VariableRef> declared;
    const auto add = [&](const VariableRef& variable) {
        if (std::find(declared.begin(), declared.end(), variable) == declared.end())
            declared.push_back(variable);
    };
    for (const VariableRef& variable : m_used)
        add(variable);
    for (const VariableRef& variable : m_origins.pageVariables()) {
        if (m_origins.originOf(*variable) == VarOrigin::storage || m_origins.isStorage(*variable))
            add(variable);
    }
    for (const VariableRef& variable : m_origins.clientMutated())
        add(variable);
    // The theme in force is declared only when something reads it.
    if (m_in.brightness && std::find(m_used.begin(), m_used.end(), m_in.brightness) == m_used.end())
        declared.erase(std::remove(declared.begin(), declared.end(), m_in.brightness),
                       declared.end());
    return declared;
}

QString ClientScriptWriter::initialiserOf(const VariableRef& variable) const
{
    // The first match wins: a ready-made initialiser of the page replaces the other two, even for
    // a storage variable. Otherwise a storage variable starts from its stored value, with the
    // build-time value passed as the fallback, and the rest start from the build-time value.
    if (const auto init = m_page.stateInitJs.constFind(variable.get());
        init != m_page.stateInitJs.constEnd())
        return *init;
    const QString initial = jsLiteral(m_origins.initialValue(*variable));
    if (m_origins.isStorage(*variable))
        return QStringLiteral("_rstoreGet(") + scriptStringLiteral(m_origins.nameOf(*variable)) +
               QStringLiteral(", ") + initial + QStringLiteral(", ") +
               (m_origins.isSessionScoped(*variable) ? u'1' : u'0') + u')';
    return initial;
}

// ---- Phase 8: the body

bool ClientScriptWriter::mentions(const QString& text)
{
    // The pieces are complete once the body is written: they are read once for every runtime
    // name they hold, "R$" + name + "." and "__quorl" + name.
    if (!m_mentionsRead) {
        m_mentionsRead = true;
        QString last;
        const auto read = [&](const QString& piece) { noteRuntimeNames(piece, m_mentioned, last); };
        for (const ScriptEffect& effect : m_effects)
            read(effect.code);
        for (const QStringList* block : {&m_starts, &m_lateBlock, &m_serviceBlock}) {
            for (const QString& piece : *block)
                read(piece);
        }
    }
    // A name with "R$" and a final dot was noted whole and is looked up exactly. Anything else is
    // taken as the beginning of a name, so "__quorlTween" would also match a longer name that
    // starts with it.
    if (text.startsWith(QLatin1String("R$")) && text.endsWith(u'.'))
        return m_mentioned.contains(text);
    return std::any_of(m_mentioned.cbegin(), m_mentioned.cend(),
                       [&](const QString& name) { return name.startsWith(text); });
}

// Writes the script from after its opening line to its closing one, as a list of fragments joined
// at the end. The order matters where code runs at once: runtimes that the state's initial values
// call come before the state, and the effects and start statements come last, when all they use
// exists. Entries whose content depends on the rest of the body are reserved first and filled in
// at the end.
QString ClientScriptWriter::body()
{
    const std::vector<VariableRef> declared = declaredVariables();
    // The same test decides in declaredVariables whether the theme keeps its state key. Both have
    // to agree, since the subscription further down assigns to that key.
    const bool usesBrightness =
        m_in.brightness && std::find(m_used.begin(), m_used.end(), m_in.brightness) != m_used.end();
    const bool hasStorage = std::any_of(declared.begin(), declared.end(),
                                        [&](const auto& v) { return m_origins.isStorage(*v); });
    QStringList out;
    const auto fragment = [&](const QString& fileName) {
        out.append(leanScript(webScript(fileName)));
    };
    // Runtime objects that ship only the members the page calls: written once the rest of the
    // body is known, in their place.
    std::vector<TrimmedRuntime> trimmed;
    const auto trimmedRuntime = [&](QString text, const char16_t* prefix,
                                    const char16_t* objectLine, const char16_t* innerPrefix) {
        // The index is taken just before the empty entry is appended, so it is that entry's
        // position. The place is held now because the members to keep are known only when the body
        // is complete.
        trimmed.push_back(TrimmedRuntime{out.size(), std::move(text), QString::fromUtf16(prefix),
                                         QString::fromUtf16(objectLine),
                                         QString::fromUtf16(innerPrefix)});
        out.append(QString());
    };
    // The operator table comes first; write() puts the members the script names in front.
    if (usesBrightness || mentions(QStringLiteral("R$theme.")))
        trimmedRuntime(webScript(QStringLiteral("theme_runtime.js")), u"R$theme.", u"  var api = {",
                       u"api.");
    if (!m_page.consent && mentions(QStringLiteral("R$consent.")) && m_in.warn) {
        m_in.warn(web_warning::noopAction,
                  QStringLiteral("вызов `consent.*` на странице без баннера согласия — действие не "
                                 "сработает: ни на странице, ни на сайте нет ничего, что ждёт "
                                 "согласия (`requiresConsent`, `settings.analytics`), и элемента "
                                 "`Consent` тоже нет"));
    }
    // Maps a state key to the effects that read it. _on fills it and the state's setter goes
    // through it, so it has to exist before both.
    out.append(QStringLiteral("const _eff = {};"));
    if (mentions(QStringLiteral("R$nav.")))
        trimmedRuntime(webScript(QStringLiteral("nav_runtime.js")), u"R$nav.", u"  var api = {",
                       u"api.");
    if (mentions(QStringLiteral("R$file.")))
        fragment(QStringLiteral("file_runtime.js"));
    if (hasStorage)
        fragment(QStringLiteral("storage_runtime.js"));
    if (m_usesUrlGuard || m_usesClientLists) {
        // The text escaper serves client-rendered rows only; the guard, addresses.
        QString guard = webScript(QStringLiteral("url_guard.js"));
        if (!m_usesClientLists)
            guard = withoutBlock(guard, u"function _resc(s) {");
        if (!m_usesUrlGuard)
            guard = withoutBlock(guard, u"function _rurl(v) {");
        out.append(leanScript(guard));
    }
    if (m_usesClientLists)
        fragment(QStringLiteral("list_runtime.js"));
    if (m_usesColor)
        fragment(QStringLiteral("color_runtime.js"));

    // Records are read into the page state as it is declared, so their runtime comes first.
    if (!m_page.recordsClients.empty() || mentions(QStringLiteral("R$rec.")))
        out.append(recordsRuntimeJs(m_page.recordSchemaJs));

    // Initial values go into the object the proxy wraps, not through its setter, so declaring the
    // state runs no effects.
    QStringList initialisers;
    for (const VariableRef& variable : declared)
        initialisers.append(QStringLiteral("  ") + keyOf(*variable) + QStringLiteral(": ") +
                            initialiserOf(variable));
    // An assignment stores the value first and then runs the key's effects at once, so they read
    // the new value. The _running mark stops an effect that assigns a key it also reads from
    // calling itself without end, and the finally block clears the mark even if the effect throws.
    // Values are not compared, so assigning an equal one runs the effects as well. The setter
    // returns true because strict mode turns any other answer into an error.
    out.append(QStringLiteral("const state = new Proxy({\n") +
               initialisers.join(QStringLiteral(",\n")) +
               QStringLiteral("\n}, {\n  set: function (_t, _k, _v) {\n    _t[_k] = _v;\n"
                              "    (_eff[_k] || []).forEach(function (_f) {\n"
                              "      if (_f._running) return;\n      _f._running = true;\n"
                              "      try { _f(); } finally { _f._running = false; }\n    });\n"
                              "    return true;\n  },\n});"));
    // Registers an effect under each of its keys and then runs it once. That first run brings the
    // elements in line with values known only in the browser, such as those read from storage.
    out.append(QStringLiteral("function _on(_keys, _fn) { _keys.forEach((_k) => (_eff[_k] = "
                              "_eff[_k] || []).push(_fn)); _fn(); }"));
    if (usesBrightness)
        out.append(QStringLiteral("R$theme.on(function (_v) { state.") + keyOf(*m_in.brightness) +
                   QStringLiteral(" = _v; });"));
    // Each entry is a function, so _pubVar reads the current value whenever it is called. A flag
    // is turned into 1 or 0, numbers that style rules can calculate with.
    if (!m_page.cssValueVars.isEmpty() || !m_page.cssFlagVars.isEmpty()) {
        QStringList entries;
        for (const QString& key : m_page.cssValueVars)
            entries.append(QStringLiteral("'v-") + key + QStringLiteral("': () => state.") + key);
        for (const QString& key : m_page.cssFlagVars)
            entries.append(QStringLiteral("'b-") + key + QStringLiteral("': () => (R$op.t(state.") +
                           key + QStringLiteral(") ? 1 : 0)"));
        out.append(QStringLiteral("const _pub = {") + entries.join(QStringLiteral(", ")) +
                   QStringLiteral("};"));
        // An element lists the variables it wants in one attribute, separated by spaces, and the
        // "~=" selector matches a whole word: "v-a" does not pick up an element that lists only
        // "v-ab". The optional root limits the update to a part of the page.
        out.append(QStringLiteral(
            "function _pubVar(_name, _root) { (_root || "
            "document).querySelectorAll('[data-quorl-vars~=\"' "
            "+ _name + '\"]').forEach(function (_e) { _e.style.setProperty('--' + _name, "
            "_pub[_name]()); }); }"));
        out.append(QStringLiteral("function _pubVars(_root) { Object.keys(_pub).forEach(function "
                                  "(_n) { _pubVar(_n, _root); "
                                  "}); }"));
    }
    // The frame helper stays only where a fragment calls it (decided once the body is known).
    const qsizetype frameAt = out.size();
    fragment(QStringLiteral("frame.js"));
    // These helpers are chosen by the page's records because their calls, such as "_inView(" or
    // "_hover(", have neither of the two name forms that mentions() collects.
    if (!m_page.inViewClients.empty())
        fragment(QStringLiteral("in_view.js"));
    if (!m_page.videoClients.empty())
        fragment(QStringLiteral("video_runtime.js"));
    if (!m_page.hoverClients.empty())
        fragment(QStringLiteral("hover_sensor.js"));
    if (!m_page.focusClients.empty())
        fragment(QStringLiteral("focus_sensor.js"));
    if (!m_page.scrollDataClients.empty()) {
        fragment(QStringLiteral("scroll_watch.js"));
        fragment(QStringLiteral("scroll_data.js"));
    }
    if (!m_page.sizeClients.empty() || !m_page.scrollOffsetClients.empty())
        fragment(QStringLiteral("size_runtime.js"));
    if (!m_page.pointerClients.empty())
        fragment(QStringLiteral("pointer_sensor.js"));
    if (!m_page.tickers.empty())
        fragment(QStringLiteral("ticker_runtime.js"));
    // Tweens and loops share one file, so a call to either brings it in, and it is asked once to
    // avoid writing it twice.
    if (mentions(QStringLiteral("__quorlTween")) || mentions(QStringLiteral("__quorlLoop")))
        fragment(QStringLiteral("motion_runtime.js"));
    if (mentions(QStringLiteral("R$svg.")) || !m_page.dashRecords.empty())
        fragment(QStringLiteral("svg_runtime.js"));
    if (!m_page.animatedSizes.empty())
        fragment(QStringLiteral("anim_size.js"));
    if (m_page.hasCssLoops)
        fragment(QStringLiteral("loop_watch.js"));
    // A page with storage names its keys in the site-wide registry that a reset on any page
    // clears, so the reset runtime comes with storage even where no reset action is.
    if (hasStorage || mentions(QStringLiteral("R$store."))) {
        // A storage variable has two names: the one it is stored under and its key in the state.
        // The reset code gets both, with the build-time value to go back to, all arranged by the
        // stored name.
        QStringList initials;
        QStringList keys;
        QStringList names;
        for (const VariableRef& variable : declared) {
            if (!m_origins.isStorage(*variable))
                continue;
            const QString name = scriptStringLiteral(m_origins.nameOf(*variable));
            initials.append(name + QStringLiteral(": ") +
                            jsLiteral(m_origins.initialValue(*variable)));
            keys.append(name + QStringLiteral(": ") + scriptStringLiteral(keyOf(*variable)));
            names.append(name);
        }
        trimmedRuntime(storageResetJs(initials, keys, names), u"R$store.", u"  var store = {",
                       u"store.");
    }
    if (!m_routeQuery.isEmpty())
        out.append(m_routeQuery);
    if (needsResponseCache(m_page.data))
        fragment(QStringLiteral("http_cache.js"));
    // Form actions need the runtime also in a form whose fields have no rules: a submit button
    // calls it from its own click attribute.
    if (const QStringList rules = formRuleNames(); !rules.isEmpty() ||
                                                   mentions(QStringLiteral("R$form.")) ||
                                                   (m_in.root && callsFormRuntime(*m_in.root)))
        out.append(formRuntimeJs(rules));
    // These lines come after the state and the runtimes because many of them assign to the state
    // as soon as they run.
    out.append(m_lateBlock);
    out.append(m_serviceBlock);
    // The state is local to the script's function, so it is put on window for code outside, but
    // only when the inputs ask for it. The second object leads from a variable's name to its state
    // key.
    if (m_in.stampSources) {
        QStringList vars;
        for (const VariableRef& variable : m_origins.clientMutated()) {
            // A variable that is not declared has no slot to point to and is left out of the
            // table.
            if (std::find(declared.begin(), declared.end(), variable) != declared.end())
                vars.append(scriptStringLiteral(m_origins.nameOf(*variable)) +
                            QStringLiteral(": ") + scriptStringLiteral(keyOf(*variable)));
        }
        out.append(QStringLiteral("window.__quorlState = state;"));
        out.append(QStringLiteral("window.__quorlVars = {") + vars.join(QStringLiteral(", ")) +
                   QStringLiteral("};"));
    }

    // Effects, then start statements, compacted where that makes the script shorter.
    const FanOut fanned = fanOutEffects(m_effects);
    // The merged lines call this runtime, so it is written before them, and only for the kinds of
    // effect that were in fact merged.
    if (!fanned.kinds.isEmpty())
        out.append(fanRuntime(fanned.kinds));
    // Effects go before the start statements, so the elements show the current state before
    // listeners and sensors begin to change it.
    QStringList lines = fanned.lines;
    lines.append(m_starts);
    const HoistedShapes hoisted = hoistShapes(lines);
    out.append(hoisted.functions);
    out.append(hoisted.lines);
    // Closes and calls the function that write() opens in its first line.
    out.append(QStringLiteral("})();"));
    // This has to wait for the last append, since a member named only in a later line would
    // otherwise be cut. It also has to come before the frame helper is removed: the storage reset
    // runtime sits behind that entry, and its recorded index would then be one too high.
    writeTrimmedRuntimes(out, trimmed);
    bool callsFrame = false;
    // The helper's own text is left out of the search, since its definition would count as a call
    // and keep it on every page. The trimmed runtimes are already filled in, so their calls are
    // seen.
    for (qsizetype i = 0; i < out.size() && !callsFrame; ++i)
        callsFrame = i != frameAt && out[i].contains(QLatin1String("_rframe("));
    if (!callsFrame)
        out.removeAt(frameAt);
    return out.join(u'\n');
}

// Runs the collectors, then assembles the script. Everything that adds pieces has to come before
// body(), which reads them once and for all. Returns an empty text when no piece was collected, so
// such a page gets no script at all.
QString ClientScriptWriter::write()
{
    writeClientFilters(m_page.data, m_sink);
    writeMapValues(m_page.data, m_sink);
    collectPublished();
    collectSwitchers();
    collectClipboards();
    // A page that uploads files also needs the header object for its uploads.
    const bool uploadsSendHeaders = !m_page.fileUploads.empty();
    // The call does two things: the text it returns is placed here in the block, and any effects
    // and variables it has go through the sink into the same lists as the rest.
    m_serviceBlock.append(
        httpServiceBlock(m_page.data, m_in.headerOrigins, uploadsSendHeaders, m_sink));
    if (m_in.root)
        walk(*m_in.root);
    m_lateBlock.append(sessionLateBlock(m_page.data, m_sink));
    collectActionTable();
    collectRunEffects();
    collectLifecycleToggles();
    collectAnimatedNumbers();
    collectArcs();
    collectDashes();
    collectStorageWriteBack();
    collectScrollData();
    collectSizeClients();
    collectTickers();
    collectClientLists();
    collectScrollLock();
    collectScriptedLoops();
    collectMotionMounts();
    collectSensorMounts();
    m_routeQuery = routeQueryScript(m_page.data, m_sink);
    collectServices();
    // A page whose only script is its action table still needs it: its buttons call the table;
    // so does a page whose only script is a service or its form rules.
    if (m_effects.empty() && m_starts.empty() && m_lateBlock.isEmpty() &&
        m_serviceBlock.isEmpty() && formRuleNames().isEmpty())
        return {};
    // The body is made first although it is written last, because the tables in front of it hold
    // only what it calls.
    const QString text = body();
    // One pass over the body finds what it calls of both tables.
    const RuntimeNames named = runtimeNamesIn(text);
    QString table;
    QString data;
    if (named.mentionsRuntime || !m_page.data.clientFilters.empty()) {
        // The data header comes only with the runtime table and only for a body that names
        // QUORL_DATA.
        if (text.contains(QLatin1String("QUORL_DATA")))
            data = runtimeDataHeader() + u'\n';
        table = leanScript(runtimeTable(runtimeClosureOf(named.members))) + u'\n';
    }
    // The operators that the body or the runtime members call, each with those it calls.
    QSet<QString> operators = named.operators;
    // The table's members call operators too, and the scan of the body has not seen them. They are
    // joined before the closure is taken: if the body calls a, the table calls b and b calls c,
    // all three are written.
    if (!table.isEmpty())
        operators.unite(runtimeNamesIn(table).operators);
    operators = operatorClosureOf(operators);
    const QString operatorText =
        operators.isEmpty() ? QString() : leanScript(operatorTableOf(operators)) + u'\n';
    QString script;
    // The 16 covers the opening line, which has 15 characters, so the appends below need no new
    // allocation.
    script.reserve(16 + data.size() + table.size() + operatorText.size() + text.size());
    // Data, table and operators come before the body because its effects and start statements run
    // at once and call them.
    script += QLatin1StringView("(function () {\n");
    script += data;
    script += table;
    script += operatorText;
    script += text;
    return script;
}

} // namespace

// Entry point: makes a writer for this one page and returns its script. Missing origins or page
// state give an empty script, while the root and the warning callback may be absent and are tested
// where they are used.
QString emitClientScript(const ClientScriptInputs& inputs)
{
    if (!inputs.origins || !inputs.page)
        return {};
    ClientScriptWriter writer(inputs);
    return writer.write();
}

} // namespace quorl
