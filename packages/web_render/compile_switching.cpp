// WebCompiler: containers that show one of several children (stacked in one grid cell and shown by
// opacity, or by media rules for a switch on the size class) and containers that animate a change
// (CSS transitions, tween and ticker records for the page script). The rest of the class is in
// compile.cpp.

#include "web_render/compile.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "web_render/builders/motion/animated_loop.h"
#include "web_render/compile_warning.h"
#include "web_render/css_value_parser.h"
#include "web_render/curves.h"
#include "web_render/element_read.h"
#include "web_render/expr_usage.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <cmath>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// Clipping is the default: a missing `clipBehavior`, or any value other than `none`, hides what
// sticks out.
QString clipOverflow(const QuorlElement& element)
{
    return ElementRead::strAt(element, QStringLiteral("clipBehavior")) == u"none"
               ? QStringLiteral("visible")
               : QStringLiteral("hidden");
}

// The integer part of a number as text ("1" for 1.8), clamped into range first.
QString integerKey(double value)
{
    // NaN would pass through the clamp and has no defined integer conversion, so it selects case
    // 0.
    if (std::isnan(value))
        return QStringLiteral("0");
    return intToText(static_cast<std::int64_t>(std::clamp(value, -1e15, 1e15)));
}

// The key has to be the same text that the switcher record holds as active: the position for an
// indexed stack, the child's id for a switcher.
void markCase(WebNode& node, int group, const QString& key)
{
    node.attributes.set(QStringLiteral("data-quorl-switch"), QString::number(group));
    node.attributes.set(QStringLiteral("data-quorl-case"), key);
}

// All cases share the first grid cell, so they lie on top of each other and hidden ones still take
// part in sizing it. An element with opacity 0 would still receive clicks, hence the
// pointer-events on hidden cases.
void showCase(WebNode& node, bool shown)
{
    node.styles.set(QStringLiteral("grid-area"), QStringLiteral("1 / 1"));
    node.styles.set(QStringLiteral("opacity"), shown ? QStringLiteral("1") : QStringLiteral("0"));
    if (!shown)
        node.styles.set(QStringLiteral("pointer-events"), QStringLiteral("none"));
}

// A duration in whole milliseconds, or a number of milliseconds truncated (clamped into range
// first); none for anything else.
std::optional<std::int64_t> truncatedMilliseconds(const Value& value)
{
    // The none result leaves the fallback to the caller: compileTicker puts 1000 in its place,
    // compileAnimatedNumber leaves the record's duration untouched. 16.9 becomes 16, and 0.5
    // becomes 0.
    if (value.isDuration())
        return value.toDuration().inMilliseconds();
    if (value.isInt())
        return value.toInt();
    if (!value.isNumber() || std::isnan(value.toNumber()))
        return std::nullopt;
    return static_cast<std::int64_t>(std::clamp(value.toNumber(), -1e15, 1e15));
}

// True for a variable itself or for an expression whose usage lists at least one read. The callers
// use it to decide whether a value can change after the build and needs a record or binding for
// the page script.
bool readsAVariable(const Value& raw)
{
    if (quorlVariableOf(raw))
        return true;
    const auto expression = raw.hostAs<QuorlExpressionContext>();
    return expression && !ExprUsage::of(*expression).reads.empty();
}

} // namespace

// Compiles every child, not just the active one, and marks each with its position, so that
// changing the index only means showing another case that is already on the page.
WebNode* WebCompiler::compileIndexedStack(QuorlElement& element)
{
    WebPageState& page = *m_page;
    const QString indexKey = QStringLiteral("index");
    const VariableRef variable = ElementRead::varAt(element, indexKey);
    double index = 0;
    // With a variable, only its current value is read; if that does not parse as a number, the
    // index stays 0 and doubleAt is not tried.
    if (variable) {
        if (const std::optional<Value> number = ElementRead::parseNumber(variable->value()))
            index = number->toNumber();
    } else if (const std::optional<double> number = ElementRead::doubleAt(element, indexKey)) {
        index = *number;
    }
    const QString active = integerKey(index);
    // Taken before the children are compiled, so a stack or switcher nested inside gets a later
    // number and the groups stay distinct.
    const int group = page.switchCount++;

    WebNode* container = page.nodes->make(QStringLiteral("div"));
    for (const QuorlElementRef& child : rawChildren(element)) {
        WebNode* node = compileElement(*child);
        if (!node)
            continue;
        // The size before the push is the position of this node: the first built child gets "0",
        // the next "1".
        const QString key = QString::number(container->children.size());
        markCase(*node, group, key);
        // Compared as text with the integer key, so an index of 1.8 shows case "1". An index with
        // no case, such as 5 among three children, leaves all of them hidden.
        showCase(*node, key == active);
        container->children.push_back(node);
    }
    container->styles.set(QStringLiteral("display"), QStringLiteral("grid"));
    container->styles.set(QStringLiteral("position"), QStringLiteral("relative"));
    container->styles.set(QStringLiteral("overflow"), clipOverflow(element));
    // The page script finds the cases through their container.
    container->attributes.set(QStringLiteral("data-quorl-switch"), QString::number(group));
    // The variable is null for a fixed index; the record is made in both cases.
    page.switchers.push_back(WebSwitcher{active, group, true, container, variable});
    return container;
}

// Chooses a case by comparing the text of a positional value with the children's ids. It first
// compiles all cases, then takes one of two ways: media rules when the value is the ambient size
// class, otherwise stacked cases with an opacity fade.
WebNode* WebCompiler::compileSwitcher(QuorlElement& element)
{
    WebPageState& page = *m_page;
    VariableRef variable;
    std::optional<Value> literal;
    // Keeps the first variable and the first non-null plain value, wherever they stand among the
    // parameters. Nulls are skipped.
    for (const Value& value : element.positionalParams()) {
        if (VariableRef found = quorlVariableOf(value)) {
            if (!variable)
                variable = std::move(found);
        } else if (!value.isNull() && !literal) {
            literal = ElementRead::plainValue(value);
        }
    }
    const int group = page.switchCount++;
    // A variable outranks a literal, even one written before it. Both are turned into text because
    // ids are text: the number 2 can select the child with the id "2".
    std::optional<QString> active;
    if (variable)
        active = valueToText(variable->value());
    else if (literal)
        active = valueToText(*literal);

    std::vector<std::pair<WebNode*, QString>> cases;
    for (const QuorlElementRef& child : rawChildren(element)) {
        const std::optional<QString> id = ElementRead::strAt(*child, QStringLiteral("id"));
        // Without an id there is no value that could select the child, so it is not compiled.
        if (!id)
            continue;
        QuorlElementRef compiled = child;
        // A macro definition is not live by itself, so a case written as a macro is shown through
        // an instance, made here without arguments.
        if (auto macro = std::dynamic_pointer_cast<QuorlMacrosElement>(child))
            compiled = instantiateMacro(macro, {});
        WebNode* node = compiled ? compileElement(*compiled) : nullptr;
        if (!node)
            continue;
        markCase(*node, group, *id);
        cases.emplace_back(node, *id);
    }

    WebNode* container = page.nodes->make(QStringLiteral("div"));
    container->styles.set(QStringLiteral("display"), QStringLiteral("grid"));
    container->attributes.set(QStringLiteral("data-quorl-switch"), QString::number(group));
    for (const auto& [node, id] : cases)
        container->children.push_back(node);

    // Compares the pointers, not the values: only the ambient's own size class variable counts,
    // not another variable that happens to hold the same text.
    const bool bySizeClass =
        variable && m_options.ambient && variable == m_options.ambient->sizeClass();
    if (bySizeClass) {
        // The media rules of the page stylesheet show each band's case; an inline display would
        // override them, so it moves into the rule.
        MediaSwitcher media;
        media.group = group;
        // Ids and displays are appended in pairs, so equal positions in the two lists belong to
        // the same case. The display must be read before it is removed from the node; a case that
        // has none is recorded as `block`.
        for (const auto& [node, id] : cases) {
            media.caseValues.append(id);
            media.caseDisplays.append(node->styles.value(u"display").isEmpty()
                                          ? QStringLiteral("block")
                                          : node->styles.value(u"display"));
            node->styles.remove(u"display");
            node->styles.set(QStringLiteral("grid-area"), QStringLiteral("1 / 1"));
        }
        page.mediaSwitchers.push_back(std::move(media));
        // Leaves before the active case is worked out: this kind of switch gets neither opacity
        // styles nor an entry in `switchers`.
        return container;
    }

    // A value that matches no id falls back to the first case. With the cases "a" and "b" and the
    // value "c", "a" is shown and also recorded as active; without any cases, active is empty.
    const bool activeKept = active && std::any_of(cases.begin(), cases.end(), [&](const auto& c) {
                                return c.second == *active;
                            });
    if (!activeKept)
        active = cases.empty() ? std::nullopt : std::optional<QString>(cases.front().second);
    for (const auto& [node, id] : cases) {
        showCase(*node, id == active);
        // Set on each case, shown or hidden, so that the outgoing and the incoming one fade
        // together.
        node->styles.set(QStringLiteral("transition"), QStringLiteral("opacity .3s ease"));
    }
    page.switchers.push_back(WebSwitcher{active, group, false, container, variable});
    return container;
}

// Puts both children into one grid cell, each in a wrapper that carries the fade, and picks the
// opaque one from `crossFadeState`. Any state other than `showSecond`, including a missing one,
// shows the first child.
WebNode* WebCompiler::compileAnimatedCrossFade(QuorlElement& element)
{
    WebPageState& page = *m_page;
    const QString stateKey = QStringLiteral("crossFadeState");
    const bool secondShown = ElementRead::strAt(element, stateKey) == u"showSecond";
    const FlexAlignmentPair alignment =
        CssValueParser::flexAlignment(ElementRead::read(element, QStringLiteral("alignment"))
                                          .value_or(Value(QStringLiteral("topCenter"))));
    // The alignment comes as flex keywords, while the container is a grid: "flex-start" loses its
    // first 5 characters and becomes "start", and "center" stays as it is.
    const auto withoutFlex = [](QString text) {
        return text.startsWith(QLatin1String("flex-")) ? text.mid(5) : text;
    };
    WebNode* container = page.nodes->make(QStringLiteral("div"));
    container->styles.set(QStringLiteral("display"), QStringLiteral("grid"));
    container->styles.set(QStringLiteral("justify-items"), withoutFlex(alignment.justify));
    container->styles.set(QStringLiteral("align-items"), withoutFlex(alignment.align));

    // The raw state is kept next to the evaluated one: the evaluated one gives the styles at build
    // time, the raw one becomes the source of the bindings.
    const std::optional<Value> rawState = ElementRead::rawAt(element, stateKey);
    const bool reactive = rawState && readsAVariable(*rawState);
    const std::int64_t duration =
        WebCurves::durationMsOf(
            ElementRead::read(element, QStringLiteral("duration")).value_or(Value()))
            .value_or(300);

    // `opacity` and `pointerEvents` hold the two branches of a script conditional, the value for
    // `showSecond` first. They have to agree with `shown`, which sets the same properties at build
    // time.
    struct Half {
        const char16_t* id;
        bool shown;
        const char16_t* curve;
        const char16_t* opacity;
        const char16_t* pointerEvents;
    };
    const Half halves[] = {
        {u"first", !secondShown, u"firstCurve", u"0 : 1", u"'none' : 'auto'"},
        {u"second", secondShown, u"secondCurve", u"1 : 0", u"'auto' : 'none'"},
    };
    std::size_t built = 0;
    for (const Half& half : halves) {
        // A half whose child is missing or yields no node is left out, and the other is still
        // built.
        const QuorlElementRef child = childById(element, QString::fromUtf16(half.id));
        WebNode* inner = child ? compileElement(*child) : nullptr;
        if (!inner)
            continue;
        ++built;
        // The fade goes on a wrapper, so it does not overwrite an opacity, transition or grid area
        // that the child set for itself.
        WebNode* wrapper = page.nodes->make(QStringLiteral("div"));
        wrapper->children.push_back(inner);
        wrapper->styles.set(QStringLiteral("grid-area"), QStringLiteral("1 / 1"));
        wrapper->styles.set(QStringLiteral("opacity"),
                            half.shown ? QStringLiteral("1") : QStringLiteral("0"));
        // The hidden half must not catch clicks meant for the one in the same cell. The visible
        // half needs an explicit `auto` only when a binding will later switch the property.
        if (!half.shown)
            wrapper->styles.set(QStringLiteral("pointer-events"), QStringLiteral("none"));
        else if (reactive)
            wrapper->styles.set(QStringLiteral("pointer-events"), QStringLiteral("auto"));
        wrapper->styles.set(
            QStringLiteral("transition"),
            QStringLiteral("opacity ") + intToText(duration) + QStringLiteral("ms ") +
                WebCurves::easing(
                    ElementRead::read(element, QString::fromUtf16(half.curve)).value_or(Value())));
        if (reactive) {
            // Two bindings per half keep opacity and clickability in step. For the first half the
            // opacity wrapper reads `(($1) === 'showSecond' ? 0 : 1)`, for the second `? 1 : 0`,
            // so one state change turns both around.
            for (const auto& [property, choice] :
                 {std::pair{u"opacity", half.opacity},
                  std::pair{u"pointer-events", half.pointerEvents}}) {
                Binding binding;
                binding.target = BindTarget::style;
                binding.name = QString::fromUtf16(property);
                binding.source = *rawState;
                binding.valueWrapper =
                    QStringLiteral("(($1) === 'showSecond' ? ") + QString::fromUtf16(choice) + u')';
                wrapper->bindings.push_back(std::move(binding));
            }
        }
        container->children.push_back(wrapper);
    }
    // Comparing the counts catches every child that was not placed: one without a fitting id, a
    // second one with the same id, or one that compiled to nothing. Three children of which two
    // were built give the warning.
    if (built < children(element).size()) {
        warn(web_warning::unsupportedElement,
             QStringLiteral("AnimatedCrossFade показывает детей с `id:first` и `id:second`; "
                            "ребёнок без такого имени не попадёт на страницу."));
    }
    return container;
}

WebNode* WebCompiler::compileAnimatedSize(QuorlElement& element)
{
    WebPageState& page = *m_page;
    // The children are compiled before the id is taken. The id is the current length of the list,
    // so a nested AnimatedSize has to add its own entry first; taking the id earlier would give
    // both the same number.
    const std::vector<WebNode*> kids = compileChildren(element);
    const int id = static_cast<int>(page.animatedSizes.size());
    page.animatedSizes.push_back(id);
    WebNode* node = page.nodes->make(QStringLiteral("div"));
    node->styles.set(QStringLiteral("overflow"), clipOverflow(element));
    node->styles.set(QStringLiteral("transition"),
                     WebCurves::transition(element, QStringLiteral("height")));
    // The box becomes a flex container only when an alignment is given; otherwise its display is
    // left alone.
    if (const std::optional<Value> alignment =
            ElementRead::read(element, QStringLiteral("alignment"))) {
        const FlexAlignmentPair pair = CssValueParser::flexAlignment(*alignment);
        node->styles.set(QStringLiteral("display"), QStringLiteral("flex"));
        node->styles.set(QStringLiteral("justify-content"), pair.justify);
        node->styles.set(QStringLiteral("align-items"), pair.align);
    }
    node->attributes.set(QStringLiteral("data-quorl-animsize"), QString::number(id));
    node->children = kids;
    return node;
}

// A ticker has no box of its own: it leaves a record for the page script, and its place in the
// tree is taken by its child.
WebNode* WebCompiler::compileTicker(QuorlElement& element)
{
    WebPageState& page = *m_page;
    const QString onTick = QStringLiteral("onTick");
    std::shared_ptr<QuorlExpressionContext> body;
    // `onTick` may be a callback variable or a bare expression. If there is a callback, its
    // expression is used even when it is null, and the second form is not tried.
    if (const auto callback = ElementRead::cbAt(element, onTick))
        body = callback->expression();
    else
        body = ElementRead::exprAt(element, onTick);
    const std::int64_t period =
        truncatedMilliseconds(
            ElementRead::read(element, QStringLiteral("duration")).value_or(Value()))
            .value_or(1000);
    // Without a body there is nothing to run, and a period of 0 or less gives no usable interval,
    // so no record is made; a duration of 0.5 truncates to 0 and ends here too. The child is still
    // compiled.
    if (body && period > 0)
        page.tickers.push_back(WebTicker{body, static_cast<int>(page.tickers.size()), period});
    return passthroughChild(element);
}

// `loop` selects between two separate compilers; when it is absent, the element is a one-off tween
// to a number.
WebNode* WebCompiler::compileAnimated(QuorlElement& element)
{
    if (boolParam(element, QStringLiteral("loop"), false))
        return AnimatedLoopCompiler(*this).compile(element);
    return compileAnimatedNumber(element);
}

// `value` names the variable that the tween writes, `of` the number it goes to. The variable must
// get its final value before the child is compiled, since the child is built from what the
// variable holds then.
WebNode* WebCompiler::compileAnimatedNumber(QuorlElement& element)
{
    const VariableRef target = ElementRead::varAt(element, QStringLiteral("value"));
    const std::optional<Value> source = ElementRead::rawAt(element, QStringLiteral("of"));
    if (target && source) {
        // The built page shows the number the tween ends on.
        Value final = ElementRead::plainValue(*source);
        // A source without a value counts as 0, so the variable is not set to null.
        if (final.isNull())
            final = Value(std::int64_t(0));
        // Member variables are not written here, and a variable that already holds the final value
        // is not set again.
        if (!dynamic_cast<const QuorlMemberSubscribeVariable*>(target.get()) &&
            !(target->value() == final))
            target->setValue(final);
    }
    WebNode* node = passthroughChild(element);
    // A source that reads no variable cannot change after the build, so the value set above is
    // enough. A record always has a target, which resolveAnimatedNumbers dereferences without a
    // check.
    if (target && source && readsAVariable(*source)) {
        WebAnimatedNumber number;
        number.target = target;
        number.source = *source;
        // Without a readable duration, the record keeps the one it was constructed with.
        if (const std::optional<std::int64_t> duration = truncatedMilliseconds(
                ElementRead::read(element, QStringLiteral("duration")).value_or(Value())))
            number.durationMs = *duration;
        number.curve = ElementRead::strAt(element, QStringLiteral("curve"));
        m_page->animatedNumbers.push_back(std::move(number));
    }
    return node;
}

} // namespace quorl
