/*
 * Gives a node the behaviour of a choice button: its tag, its pressed state, its looks and its
 * click. selectionHoldsJs writes the condition with "$1" as a placeholder, makeChoiceControl
 * passes it on to bindChoiceLooks, and bindingValueJs later puts the selection's script in place
 * of "$1". The aria-pressed attribute set here is also what callbackArgsJs reads on a click.
 */
#include "web_render/builders/composites/choice_state.h"

#include "web_render/action_script.h"
#include "web_render/builder_support.h"
#include "web_render/web_node.h"

namespace quorl::view {

void bindChoiceLooks(WebNode& node, const Value& live, const QString& test,
                     const std::vector<ChoiceLook>& looks)
{
    for (const ChoiceLook& look : looks) {
        Binding& binding = node.bindings.emplace_back();
        binding.target = look.property == u"aria-pressed" ? BindTarget::attribute
                                                           : BindTarget::style;
        binding.name = look.property;
        binding.source = live;
        // With the looks 'red' and 'blue' the wrapper reads (test ? 'red' : 'blue'), so one
        // selection drives any number of properties, each through its own binding.
        binding.valueWrapper = u'(' + test + QStringLiteral(" ? ") +
                               scriptStringLiteral(look.selected) + QStringLiteral(" : ") +
                               scriptStringLiteral(look.unselected) + u')';
    }
}

void makeChoiceButton(WebNode& node)
{
    node.tag = QStringLiteral("button");
    node.attributes.set(QStringLiteral("type"), QStringLiteral("button"));
    node.styles.setDefault(QStringLiteral("cursor"), QStringLiteral("pointer"));
}

void makeChoiceControl(WebNode& node, bool selectedNow, const std::optional<Value>& live,
                       const QString& test, const std::vector<ChoiceLook>& looks)
{
    makeChoiceButton(node);
    node.attributes.set(QStringLiteral("aria-pressed"),
                        selectedNow ? QStringLiteral("true") : QStringLiteral("false"));
    // Without a live selection the pressed state written above stays as built, and the looks are
    // not bound.
    if (!live)
        return;
    std::vector<ChoiceLook> all = {
        {QStringLiteral("aria-pressed"), QStringLiteral("true"), QStringLiteral("false")}};
    all.insert(all.end(), looks.begin(), looks.end());
    bindChoiceLooks(node, *live, test, all);
}

void bindChoiceClick(WebNode& node, const Value& handler, const QString& argumentKind)
{
    Binding binding = web_builders::clickBinding(handler);
    if (!argumentKind.isEmpty())
        binding.coerce = argumentKind;
    node.bindings.push_back(std::move(binding));
}

QString selectionHoldsJs(const QString& value, bool several)
{
    // A null selection counts as empty text, not as "null". For the value "b" and the selection
    // "a, b", the single form compares the whole text and fails, while the several form splits and
    // trims it and finds "b" at index 1.
    if (!several)
        return QStringLiteral("(String($1 == null ? '' : $1).trim() === ") +
               scriptStringLiteral(value.trimmed()) + u')';
    return QStringLiteral("(String($1 == null ? '' : $1).split(',').map(function (_p) { return "
                          "_p.trim(); }).indexOf(") +
           scriptStringLiteral(value.trimmed()) + QStringLiteral(") >= 0)");
}

} // namespace quorl::view
