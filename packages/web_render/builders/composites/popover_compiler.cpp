/*
 * Builds a popover as an inline wrapper that holds the anchor in the flow and the panel positioned
 * against it. The panel's place, width and height limit are fixed at build time from the element's
 * values. Its visibility has two parts that must agree: a display style for the first view and a
 * binding that follows `open` afterwards. The panel's own display value has to be read before it
 * may be overwritten with "none", because the binding uses it to show the panel again.
 */
#include "web_render/builders/composites/composite_compilers.h"

#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builders/view_support.h"
#include "web_render/compile.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"

namespace quorl::view {

namespace {

using web_params::key;

// Whether the built page shows the panel: a bound variable's value now (false and null hide
// it), else the value of `open` (absent shows it; only the text "false" hides it).
bool popoverStartsOpen(const QuorlElement& element,
                       const std::shared_ptr<QuorlSubscribeVariable>& open)
{
    // With a bound variable, only null and the boolean false hide the panel; other values, such as
    // the number 0, show it.
    if (open) {
        const Value value = ElementRead::plainValue(Value(HostRef(open)));
        if (value.isNull())
            return false;
        return !(value.isBool() && !value.toBool());
    }
    // Without a bound variable, a missing or null `open` means shown, the opposite of a variable
    // that holds null.
    const std::optional<Value> value = ElementRead::read(element, key(u"open"));
    if (!value || value->isNull())
        return true;
    return valueToText(*value) != u"false";
}

} // namespace

// Negative offsets stay inside the sum: 8 gives "calc(100% + 8px)" and -4 gives "calc(100% +
// -4px)", which is valid CSS. The zero test also catches the negative zero that compilePopover
// passes when it negates a zero offset.
QString popoverEdge(double offset)
{
    if (offset == 0)
        return QStringLiteral("100%");
    return QStringLiteral("calc(100% + ") + num(offset) + QStringLiteral("px)");
}

// Returns null without an anchor, as there is nothing to place a panel against, and the bare
// wrapper when there is an anchor but no panel.
WebNode* compilePopover(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* anchor = slot(compiler, element, key(u"anchor"));
    if (!anchor)
        return nullptr;
    WebNode* content = slot(compiler, element, key(u"content"));
    WebNode* wrapper = make(
        compiler, u"div",
        {{u"position", QStringLiteral("relative")}, {u"display", QStringLiteral("inline-block")}},
        {anchor});
    if (!content)
        return wrapper;

    double x = 0;
    double y = 0;
    if (const auto offset = ElementRead::objAt(element, key(u"offset"))) {
        x = numberAt(*offset, key(u"x")).value_or(0);
        y = numberAt(*offset, key(u"y")).value_or(0);
    }
    // Taken out of the flow, the panel does not stretch the wrapper. The wrapper therefore keeps
    // the anchor's size, and the percentages below are measured against it.
    setStyles(*content,
              {{u"position", QStringLiteral("absolute")}, {u"z-index", QStringLiteral("20")}});
    // The same key names the child slot read earlier and, here, a text. A positive y always moves
    // the panel down, so it is negated when measured from the bottom: y = 8 gives "calc(100% +
    // -8px)", which lowers a panel above the anchor by 8px.
    if (ElementRead::strAt(element, key(u"anchor")) == u"above")
        content->styles.set(key(u"bottom"), popoverEdge(-y));
    else
        content->styles.set(key(u"top"), popoverEdge(y));
    const QString align =
        ElementRead::strAt(element, key(u"align")).value_or(QStringLiteral("start"));
    // The right edge counts the other way, so x is negated: x = 8 gives a right of -8px, and the
    // panel still moves 8px to the right.
    if (align == u"end") {
        content->styles.set(key(u"right"), px(-x));
    } else if (align == u"center") {
        setStyles(*content, {{u"left", QStringLiteral("50%")},
                             {u"transform", QStringLiteral("translateX(-50%)")}});
    } else {
        content->styles.set(key(u"left"), px(x));
    }
    if (ElementRead::strAt(element, key(u"matchAnchorWidth")) == u"true")
        content->styles.set(key(u"width"), QStringLiteral("100%"));
    if (const auto constraints = ElementRead::objAt(element, key(u"constraints"))) {
        if (const std::optional<double> maxHeight = numberAt(*constraints, key(u"maxHeight")))
            setStyles(*content,
                      {{u"max-height", px(*maxHeight)}, {u"overflow", QStringLiteral("auto")}});
    }

    // Read before "none" can be set below. A panel laid out with flex must come back as flex; read
    // later, the value to restore could be "none" and the panel would stay hidden.
    const std::optional<QString> display = content->styles.find(u"display")
                                               ? std::optional(content->styles.value(u"display"))
                                               : std::nullopt;
    // A variable is preferred over an expression. With a plain value, or no `open` at all, no
    // binding is made and the panel keeps the state it was built with.
    const std::shared_ptr<QuorlSubscribeVariable> open = ElementRead::varAt(element, key(u"open"));
    std::optional<Value> source;
    if (open)
        source = Value(HostRef(open));
    else if (const auto expression = ElementRead::exprAt(element, key(u"open")))
        source = Value(HostRef(expression));
    if (source) {
        Binding binding;
        binding.target = BindTarget::style;
        binding.name = QStringLiteral("display");
        binding.source = *source;
        binding.coerce = QStringLiteral("shown");
        binding.shownValue = display;
        content->bindings.push_back(std::move(binding));
    }
    // The hidden panel is still added to the page, so the binding has a node to show later.
    if (!popoverStartsOpen(element, open))
        content->styles.set(key(u"display"), QStringLiteral("none"));

    // The dismiss event is bound on the wrapper, which contains both anchor and panel, rather than
    // on the panel alone.
    if (const auto dismiss = ElementRead::cbAt(element, key(u"onDismiss"))) {
        Binding binding;
        binding.target = BindTarget::event;
        binding.name = QStringLiteral("dismiss");
        binding.source = Value(HostRef(dismiss));
        wrapper->bindings.push_back(std::move(binding));
    }
    wrapper->children.push_back(content);
    return wrapper;
}

} // namespace quorl::view
