/*
 * Writes the browser script of a client list, whose rows are built on the page. The compiled row
 * node becomes a script expression that joins fixed HTML with live values, wrapped in a function
 * of the row index. An effect works out the row count and hands it to the row renderer with that
 * function, and one click listener on the container dispatches to a function for each action.
 * Writing the HTML also collects and numbers the actions, so it has to come before the action
 * functions are written.
 */
#include "web_render/client_list_script.h"

#include "base/number_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/action_script.h"
#include "web_render/html_text.h"
#include "web_render/origin_model.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <algorithm>
#include <optional>

namespace quorl {

namespace {

// Values of these attributes pass through safeUrl when fixed and through _rurl when they come from
// a row.
bool isRowUrlAttribute(const QString& name)
{
    return name == u"href" || name == u"src" || name == u"poster" || name == u"action" ||
           name == u"formaction";
}

// Attributes a row value may never write: event handlers and inline documents run their value.
bool isRowScriptAttribute(const QString& name)
{
    // HTML attribute names ignore case, so "OnClick" must match as well. The prefix test covers
    // every name that begins with "on", without a list of events.
    return name.startsWith(QLatin1String("on"), Qt::CaseInsensitive) ||
           name.compare(u"srcdoc", Qt::CaseInsensitive) == 0;
}

// Tags written without an end tag. It matters for "br" in particular: a browser reads "</br>" as
// another line break.
bool isRowVoidTag(const QString& tag)
{
    return tag == u"img" || tag == u"input" || tag == u"br" || tag == u"hr";
}

// A style or attribute whose value is worked out in the browser for each row.
struct DynamicValue {
    QString name;
    QString script;
    // Set for an attribute that is present or absent by the truth of its value, instead of holding
    // that value.
    bool flag = false;
};

// The last binding of a name wins but keeps the place of the first. A second entry would write the
// attribute twice, and browsers keep only the first of two equal attributes.
void putDynamic(std::vector<DynamicValue>& values, DynamicValue value)
{
    const auto same = std::find_if(values.begin(), values.end(),
                                   [&](const DynamicValue& v) { return v.name == value.name; });
    if (same != values.end())
        *same = std::move(value);
    else
        values.push_back(std::move(value));
}

bool hasDynamic(const std::vector<DynamicValue>& values, const QString& name)
{
    return std::any_of(values.begin(), values.end(),
                       [&](const DynamicValue& v) { return v.name == name; });
}

// The parts of a row's HTML text: fixed texts as script string literals, values as script
// expressions, joined by " + ".
class RowHtmlWriter {
public:
    // Keeps references to both arguments, so they have to outlive the writer.
    RowHtmlWriter(JsEmitter& emitter, std::vector<Binding>& actions)
        : m_emitter(emitter)
        , m_actions(actions)
    {}

    // The first part is the literal that opens the root tag, so each " + " joins strings and never
    // adds numbers, even next to the bare `_i`. The closing flush is needed because the last end
    // tag is still pending at that point.
    QString write(const WebNode& root)
    {
        writeNode(root, true, itemHasEvents(root));
        flush();
        return m_parts.isEmpty() ? QStringLiteral("''") : m_parts.join(QStringLiteral(" + "));
    }

private:
    void text(const QString& fixed) { m_pending += fixed; }
    // Flushing first keeps the order: text "<b>", value x and text "</b>" give '<b>' + x + '</b>'.
    void value(const QString& script)
    {
        flush();
        m_parts.append(script);
    }
    void flush()
    {
        if (!m_pending.isEmpty())
            m_parts.append(scriptStringLiteral(m_pending));
        m_pending.clear();
    }

    // Writes one node and, through recursion, its subtree. `rowHasEvents` is worked out once for
    // the whole row and matters only at the root, which carries the row index when any node below
    // it has an event.
    void writeNode(const WebNode& node, bool root, bool rowHasEvents)
    {
        OrderedTextMap attributes;
        for (const auto& [name, value] : node.attributes) {
            if (name != u"data-hover-bg" && !isRowScriptAttribute(name))
                attributes.set(name, value);
        }
        for (const Binding& binding : node.bindings) {
            // A node gets one number and so one action: the first event binding is taken and the
            // loop ends there.
            if (binding.target != BindTarget::event)
                continue;
            // The number is the position the binding is about to take in the action list, so the
            // first action of a row is "0". The listener's cases are numbered from the same list,
            // and the two must stay in step.
            attributes.set(QStringLiteral("data-quorl-act"),
                           intToText(qsizetype(m_actions.size())));
            m_actions.push_back(binding);
            break;
        }
        std::vector<DynamicValue> dynamicAttributes;
        std::vector<DynamicValue> dynamicStyles;
        for (const Binding& binding : node.bindings) {
            // Bindings for a state such as hover belong in a style sheet and cannot be written
            // into a row's inline HTML.
            if (binding.name.isEmpty() || binding.state ||
                (binding.target != BindTarget::attribute && binding.target != BindTarget::style))
                continue;
            if (binding.target == BindTarget::attribute && isRowScriptAttribute(binding.name))
                continue;
            const std::optional<BindingValueJs> dynamic = bindingValueJs(binding, m_emitter);
            // A binding that has no script form is dropped, and the node's fixed value of that
            // name, if any, is written instead.
            if (!dynamic)
                continue;
            DynamicValue entry{binding.name, dynamic->script,
                               binding.target == BindTarget::attribute &&
                                   binding.coerce == u"flag"};
            putDynamic(binding.target == BindTarget::attribute ? dynamicAttributes : dynamicStyles,
                       std::move(entry));
        }

        text(u'<' + node.tag);
        if (root && rowHasEvents) {
            // The listener reads this attribute back to learn which row was clicked.
            text(QStringLiteral(" data-quorl-i=\""));
            value(QStringLiteral("_i"));
            text(QStringLiteral("\""));
        }
        for (const auto& [name, fixed] : attributes) {
            // A fixed attribute gives way to a dynamic one of the same name, and a fixed "style"
            // gives way to the node's style map, which is written as one attribute further down.
            if (hasDynamic(dynamicAttributes, name) || (name == u"style" && !node.styles.empty()))
                continue;
            text(u' ' + name + QStringLiteral("=\"") +
                 escapeHtmlAttribute(isRowUrlAttribute(name) ? safeUrl(fixed) : fixed) + u'"');
        }
        for (const DynamicValue& dynamic : dynamicAttributes) {
            // HTML counts an attribute such as "disabled" as set whatever its value, so the whole
            // attribute has to come and go. The outer parentheses are needed because "+" binds
            // tighter than "?:" and would otherwise pull the following parts into the last branch.
            if (dynamic.flag) {
                value(QStringLiteral("(R$op.t(") + dynamic.script + QStringLiteral(") ? ") +
                      scriptStringLiteral(u' ' + dynamic.name + QStringLiteral("=\"\"")) +
                      QStringLiteral(" : '')"));
                continue;
            }
            text(u' ' + dynamic.name + QStringLiteral("=\""));
            // _rurl gets the value as it is and _resc the result; escaping first would show _rurl
            // an altered address.
            value(isRowUrlAttribute(dynamic.name)
                      ? QStringLiteral("_resc(_rurl(") + dynamic.script + QStringLiteral("))")
                      : QStringLiteral("_resc(String(") + dynamic.script + QStringLiteral("))"));
            text(QStringLiteral("\""));
            if (dynamic.name == u"href" && node.tag == u"a") {
                // An outside address opens in a new tab that cannot reach back into the page.
                value(QStringLiteral("(function (_v) { return _v.indexOf('://') >= 0 || "
                                     "_v.indexOf('//') === 0 ? ' target=\"_blank\" "
                                     "rel=\"noopener noreferrer\"' : ''; })(String(") +
                      dynamic.script + QStringLiteral("))"));
            }
        }
        if (!node.styles.empty() || !dynamicStyles.empty()) {
            text(QStringLiteral(" style=\""));
            for (const auto& [property, fixed] : node.styles) {
                // The property is captured under a new name because lambdas could not capture
                // structured bindings before C++20.
                const auto dynamic = std::find_if(
                    dynamicStyles.begin(), dynamicStyles.end(),
                    [&wanted = property](const DynamicValue& v) { return v.name == wanted; });
                text(escapeHtmlAttribute(property) + QStringLiteral(": "));
                // The live value takes the place of the fixed one, so the order of declarations
                // holds; in CSS a shorthand after a longhand would override it.
                if (dynamic != dynamicStyles.end())
                    value(QStringLiteral("_resc(String(") + dynamic->script + QStringLiteral("))"));
                else
                    text(escapeHtmlAttribute(fixed));
                text(QStringLiteral("; "));
            }
            // Styles without a fixed counterpart follow at the end, where they win over a
            // shorthand written before them.
            for (const DynamicValue& dynamic : dynamicStyles) {
                if (node.styles.contains(dynamic.name))
                    continue;
                text(escapeHtmlAttribute(dynamic.name) + QStringLiteral(": "));
                value(QStringLiteral("_resc(String(") + dynamic.script + QStringLiteral("))"));
                text(QStringLiteral("; "));
            }
            text(QStringLiteral("\""));
        }
        text(QStringLiteral(">"));

        writeText(node);
        for (const WebNode* child : node.children)
            writeNode(*child, false, rowHasEvents);
        if (!isRowVoidTag(node.tag))
            text(QStringLiteral("</") + node.tag + u'>');
    }

    // A text binding comes first, then the fixed text, then the fixed HTML. Live and fixed texts
    // are escaped, while `html` is markup already and goes out as it stands.
    void writeText(const WebNode& node)
    {
        if (const Binding* textBinding = textBindingOf(node)) {
            if (const std::optional<BindingValueJs> dynamic =
                    bindingValueJs(*textBinding, m_emitter)) {
                value(QStringLiteral("_resc(String(") + dynamic->script + QStringLiteral("))"));
                return;
            }
        }
        if (node.text)
            text(escapeHtmlText(*node.text));
        else if (node.html)
            text(*node.html);
    }

    JsEmitter& m_emitter;
    // Owned by the caller; a binding's index in it is the number written to "data-quorl-act".
    std::vector<Binding>& m_actions;
    QStringList m_parts;
    // Fixed text not yet turned into a part; collecting it makes one literal out of neighbouring
    // pieces.
    QString m_pending;
};

// Adds the variables not yet in the list and keeps the order in which they were first seen.
void useAll(ScriptVariables& into, const ScriptVariables& variables)
{
    for (const auto& variable : variables) {
        if (std::find(into.begin(), into.end(), variable) == into.end())
            into.push_back(variable);
    }
}

// Writes the body of one action function, which runs with the row index `_i` and the event `_e`.
// Callbacks become statements, variables are called, and expressions are evaluated and run as an
// action. Any other source, or a callback without an expression, gives an empty body, so the click
// does nothing.
QString actionBody(const Binding& action, RowEmitter& emitter, ClientListScript& out)
{
    if (const auto callback = action.source.hostAs<QuorlCallbackVariable>()) {
        if (!callback->expression())
            return {};
        // The returned name is not needed here; the call is made for its effect on the emitter,
        // ahead of the translation of the statements.
        for (const QString& name : callback->argumentNames())
            (void)emitter.argument(name);
        const QString body =
            callbackArgsJs(callback->argumentNames(), QStringLiteral("_e"), action.coerce) +
            emitter.translateStatements(*callback->expression());
        useAll(out.used, writesOf(*callback->expression()));
        return body;
    }
    if (const auto variable = quorlVariableOf(action.source)) {
        useAll(out.used, {variable});
        // The variable is read at the time of the click, so the function it holds then is called,
        // and a value that is not a function is ignored.
        return QStringLiteral("var _f = ") + emitter.readVariable(variable) +
               QStringLiteral("; if (typeof _f === 'function') _f();");
    }
    if (const auto expression = action.source.hostAs<QuorlExpressionContext>()) {
        const QString value = emitter.translateValue(*expression);
        useAll(out.used, readsOf(*expression));
        // The function receives only the index and the event, so the clicked element is looked up
        // again from the event's target.
        return runtimeActionJs(value, QStringLiteral("_e.target.closest('[data-quorl-act]')"));
    }
    return {};
}

} // namespace

RowEmitter::RowEmitter(KeyOf keyOf, std::shared_ptr<QuorlSubscribeVariable> index)
    : JsEmitter(std::move(keyOf))
    , m_index(std::move(index))
{}

QString RowEmitter::readVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable)
{
    // Compares the variable itself, not its name, so another variable that happens to share the
    // name still reads from the page. `_i` is a parameter of the row function and of each action
    // function, which is why one emitter serves both.
    if (variable == m_index)
        return QStringLiteral("_i");
    return JsEmitter::readVariable(variable);
}

// Looks through the whole subtree, because an event deep inside a row still needs the index on the
// row's root. Children must not be null.
bool itemHasEvents(const WebNode& node)
{
    if (std::any_of(node.bindings.begin(), node.bindings.end(),
                    [](const Binding& b) { return b.target == BindTarget::event; }))
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const WebNode* child) { return itemHasEvents(*child); });
}

// Numbering starts at the current size of `actions`, so a list that already has entries is
// continued, not restarted.
QString emitItemHtmlJs(const WebNode& row, JsEmitter& emitter, std::vector<Binding>& actions)
{
    RowHtmlWriter writer(emitter, actions);
    return writer.write(row);
}

void writeClientListScript(const WebClientList& list, const OriginModel& model,
                           JsEmitter& pageEmitter, ClientListScript& out)
{
    const QString id = intToText(list.id);
    // This emitter knows the row index and serves the row and its actions. The count and the
    // source are translated by `pageEmitter`, since the effect runs outside any row and has no
    // `_i`. The lambda refers to `model` and must not outlive this call.
    RowEmitter emitter([&model](const QuorlSubscribeVariable& v) { return model.jsKey(v); },
                       list.indexVar);
    std::vector<Binding> actions;
    const QString html = emitItemHtmlJs(*list.itemNode, emitter, actions);
    out.functions.append(QStringLiteral("function _litem_") + id +
                         QStringLiteral("(_i) { return ") + html + QStringLiteral("; }"));
    useAll(out.used, list.reads);

    std::optional<QString> count;
    if (list.itemCount) {
        // An expression is evaluated again on each run of the effect, while a plain number is
        // written in as a literal. Any other kind leaves the count unset, and the source's length
        // is used.
        if (const auto expression = list.itemCount->hostAs<QuorlExpressionContext>())
            count = pageEmitter.translateValue(*expression);
        else if (list.itemCount->isNumber())
            count = jsLiteral(*list.itemCount);
    }
    const QString source = pageEmitter.readVariable(list.source);
    const QString sourceLength =
        QStringLiteral("var _s = ") + source +
        QStringLiteral("; _len = _s != null && typeof _s.length === 'number' ? _s.length : 0;");
    // A count that is a list (a Repeat's values) counts its entries; without a usable count the
    // rows are the source's entries.
    QString effect = QStringLiteral("var _len; ") + sourceLength;
    // A count of 5 gives five rows and an array of three gives three; -1, NaN or a text falls back
    // to the source, which counts as 0 when it is null or has no numeric length.
    if (count)
        effect = QStringLiteral("var _len = (") + *count +
                 QStringLiteral("); if (Array.isArray(_len)) _len = _len.length; if (typeof _len "
                                "!== 'number' || !isFinite(_len) || _len < 0) { ") +
                 sourceLength + QStringLiteral(" }");
    // "| 0" cuts off a fraction, so 2.7 gives two rows. The effect ends quietly when the container
    // is not on the page.
    effect += QStringLiteral(" _len = _len | 0; var _c = document.querySelector('[data-quorl-list=\"") +
              id + QStringLiteral("\"]'); if (!_c) return; _rlist(_c, _len, _litem_") + id +
              QStringLiteral(");");
    // Only rows that carry this attribute need the extra call, and it has to follow the rendering,
    // as the elements do not exist before it.
    if (html.contains(QLatin1String("data-quorl-vars")))
        effect += QStringLiteral(" if (typeof _pubVars === 'function') _pubVars(_c);");
    out.effect = effect;
    out.effectReads = list.reads;

    QStringList cases;
    for (std::size_t n = 0; n < actions.size(); ++n) {
        // The second action of list 3 is "_lact_3_1"; the list's id keeps the names of several
        // lists apart.
        const QString name = QStringLiteral("_lact_") + id + u'_' + intToText(qsizetype(n));
        out.functions.append(QStringLiteral("function ") + name + QStringLiteral("(_i, _e) { ") +
                             actionBody(actions[n], emitter, out) + QStringLiteral(" }"));
        // The case labels are quoted because getAttribute returns a string and a script switch
        // compares without conversion.
        cases.append(QStringLiteral("case '") + intToText(qsizetype(n)) + QStringLiteral("': ") +
                     name + QStringLiteral("(_x, _e); break;"));
    }
    if (actions.empty())
        return;
    const QString container = QStringLiteral("_lc_") + id;
    // Listening on the container lets one listener serve rows that are drawn later. A click inside
    // an element marked "1" in row 4 of list 7 calls _lact_7_1(4, _e). closest() may climb past
    // the container to an outer marked element, which the contains() test rejects; `this` is the
    // container there, so the listener cannot become an arrow function.
    out.starts.append(
        QStringLiteral("var ") + container +
        QStringLiteral(" = document.querySelector('[data-quorl-list=\"") + id +
        QStringLiteral("\"]'); if (") + container + QStringLiteral(") ") + container +
        QStringLiteral(
            ".addEventListener('click', function (_e) { var _a = "
            "_e.target.closest('[data-quorl-act]'); if (!_a || !this.contains(_a)) return; var "
            "_r = _a.closest('[data-quorl-i]'); if (!_r) return; var _x = "
            "Number(_r.getAttribute('data-quorl-i')); switch "
            "(_a.getAttribute('data-quorl-act')) { ") +
        cases.join(u' ') + QStringLiteral(" } });"));
}

} // namespace quorl
