// WebCompiler: the responsive layout compilers. A Flex whose direction or spacing follows the size
// class gets media rules per breakpoint band; under a LayoutBuilder, values over the builder's
// width become container rules or container-relative lengths. The rest of the class is in
// compile.cpp.

#include "web_render/compile.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/compile_warning.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/expr_usage.h"
#include "web_render/flex_builders.h"
#include "web_render/page_stylesheet.h"
#include "web_render/reactive_slots.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <algorithm>
#include <functional>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;
using CssOf = std::function<std::optional<QString>(const Value&)>;

// Puts the enclosing layout builder's width set back when a builder's children are compiled.
class WidthScope {
public:
    // The reference and the copy are both taken before the body runs, so the copy holds the
    // enclosing builder's list even when the slot is then overwritten.
    WidthScope(std::vector<VariableRef>& slot, const std::vector<VariableRef>& widths)
        : m_slot(slot)
        , m_previous(slot)
    {
        // A builder that publishes no width leaves the enclosing list in place, so its descendants
        // can still turn reads of the outer builder's width into container rules.
        if (!widths.empty())
            slot = widths;
    }
    // Restoring in the destructor also covers a child compile that throws; otherwise later
    // siblings would be matched against the wrong builder's widths.
    ~WidthScope() { m_slot = std::move(m_previous); }
    WidthScope(const WidthScope&) = delete;
    WidthScope& operator=(const WidthScope&) = delete;

private:
    std::vector<VariableRef>& m_slot;
    std::vector<VariableRef> m_previous;
};

// Null and every text other than "horizontal" give "column". The result is never empty, which
// compileFlex relies on when it dereferences it.
std::optional<QString> axisCss(const Value& value)
{
    return !value.isNull() && valueToText(value) == u"horizontal" ? QStringLiteral("row")
                                                                  : QStringLiteral("column");
}

// An empty result means no gap is written for that value, and the callers skip it.
std::optional<QString> gapCss(const Value& value)
{
    return CssValueParser::length(value);
}

// A container plan written into the node's style and container styles.
void planInto(WebNode& node, const std::optional<ContainerPlan>& plan, const QString& property,
              const CssOf& toCss)
{
    if (!plan)
        return;
    // A length plan is one CSS expression that follows the container by itself, so it goes into
    // the base style and needs no container rule.
    if (const auto* length = std::get_if<ContainerLength>(&*plan)) {
        node.styles.set(property, length->css);
        return;
    }
    const auto* branch = std::get_if<ContainerBranch>(&*plan);
    if (!branch)
        return;
    // The fallback is the unconditional style; each rung then overrides it under its own query.
    // With fallback "vertical" and one rung "horizontal", the node gets "column" and that rung's
    // query gets "row".
    const std::optional<QString> base = toCss(branch->fallback);
    if (base)
        node.styles.set(property, *base);
    for (const ContainerRung& rung : branch->rungs) {
        const std::optional<QString> value = toCss(rung.value);
        if (value && value != base)
            node.containerStyles.at(rung.query).set(property, *value);
    }
}

// Size-class values written as media styles for every band whose value differs from the widest.
void mediaInto(WebNode& node, const std::optional<std::vector<std::pair<QString, Value>>>& values,
               const QuorlWebAmbient::Breakpoints& breakpoints, const QString& property,
               const CssOf& toCss)
{
    if (!values || values->empty())
        return;
    // A band whose class has no entry reads as null, which the converter then turns into its own
    // default or into nothing.
    const auto valueOf = [&](const QString& sizeClass) {
        for (const auto& [name, value] : *values) {
            if (name == sizeClass)
                return value;
        }
        return Value();
    };
    // The last entry belongs to the widest class because sizeClassValues sorts by ascending width.
    // Changing that order would change which bands get a rule here.
    const std::optional<QString> base = toCss(values->back().second);
    for (const MediaBand& band : mediaBands(breakpoints)) {
        const std::optional<QString> value = toCss(valueOf(band.cls));
        // For classes reading vertical, horizontal, horizontal from narrow to wide, the base is
        // "row" and only the narrowest band gets a rule, "column".
        if (value && value != base)
            node.mediaStyles.at(band.query).set(property, *value);
    }
}

} // namespace

// Evaluates the parameter once per breakpoint with the size class set to that breakpoint's name.
// The result is none for a parameter without an expression, without an ambient, or when anything
// besides the size class is read.
std::optional<std::vector<std::pair<QString, Value>>>
WebCompiler::sizeClassValues(QuorlElement& element, const QString& key)
{
    const auto expression = ElementRead::exprAt(element, key);
    if (!expression || !m_options.ambient)
        return std::nullopt;
    const VariableRef& sizeClass = m_options.ambient->sizeClass();
    const std::vector<VariableRef> reads = ExprUsage::of(*expression).reads;
    // One read of exactly this variable is required: a value that also depended on another
    // variable could not be fixed per band at build time.
    if (!sizeClass || reads.size() != 1 || reads.front() != sizeClass)
        return std::nullopt;
    std::vector<std::pair<QString, double>> classes = m_options.ambient->breakpoints();
    std::stable_sort(classes.begin(), classes.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::pair<QString, Value>> values;
    VariableRestore restore;
    for (const auto& [name, width] : classes) {
        restore.set(sizeClass, Value(name));
        // A failed read is stored as null instead of being skipped, so each class keeps its entry
        // and the last one stays the widest.
        values.emplace_back(name, ElementRead::read(element, key).value_or(Value()));
    }
    return values;
}

std::optional<ContainerPlan> WebCompiler::containerPlan(QuorlElement& element, const QString& key)
{
    // This list is filled only while a layout builder's children compile, so outside a builder no
    // parameter gets a container plan.
    const std::vector<VariableRef>& widths = m_page->containerWidthVars;
    const auto expression = ElementRead::exprAt(element, key);
    if (!expression || widths.empty())
        return std::nullopt;
    const std::vector<VariableRef> reads = ExprUsage::of(*expression).reads;
    const bool readsWidth = std::any_of(reads.begin(), reads.end(), [&](const VariableRef& v) {
        return std::find(widths.begin(), widths.end(), v) != widths.end();
    });
    if (!readsWidth)
        return std::nullopt;
    // Reached only when a builder's width is read, so expressions over other variables return
    // above without a warning.
    if (std::optional<ContainerPlan> plan = translateContainerExpr(*expression, widths))
        return plan;
    // After this the caller falls back to an ordinary read, which sees the seed
    // compileLayoutBuilder put into the width variables.
    warn(web_warning::frozenRead,
         QStringLiteral("the width behind `") + key +
             QStringLiteral(":` cannot become CSS — the value is fixed at the widest layout. A "
                            "container query needs a literal threshold and `calc()` a linear "
                            "width; compare the width to a number, or drive the value from a "
                            "variable the runtime sets."));
    return std::nullopt;
}

WebNode* WebCompiler::compileFlex(QuorlElement& element)
{
    const std::vector<WebNode*> kids = compileChildren(element);
    const QString directionKey = QStringLiteral("direction");
    const QString spacingKey = QStringLiteral("spacing");

    const auto directionByClass = sizeClassValues(element, directionKey);
    std::optional<ContainerPlan> directionPlan;
    // The container plan is tried only when the size class did not explain the value, so at most
    // one of the two writes rules for a property.
    if (!directionByClass)
        directionPlan = containerPlan(element, directionKey);
    Value direction;
    // With a branch plan the node is built from the plan's fallback, the same value planInto
    // writes as the base, so the rungs override a matching direction.
    if (const auto* branch =
            directionPlan ? std::get_if<ContainerBranch>(&*directionPlan) : nullptr)
        direction = branch->fallback;
    else
        direction = ElementRead::read(element, directionKey).value_or(Value());

    WebNode* node = flex(*m_page->nodes, element, kids, *axisCss(direction));
    const QuorlWebAmbient::Breakpoints breakpoints =
        m_options.ambient ? m_options.ambient->breakpoints() : QuorlWebAmbient::Breakpoints();
    const QString flexDirection = QStringLiteral("flex-direction");
    planInto(*node, directionPlan, flexDirection, axisCss);
    mediaInto(*node, directionByClass, breakpoints, flexDirection, axisCss);

    const auto spacingByClass = sizeClassValues(element, spacingKey);
    std::optional<ContainerPlan> spacingPlan;
    if (!spacingByClass)
        spacingPlan = containerPlan(element, spacingKey);
    planInto(*node, spacingPlan, QStringLiteral("gap"), gapCss);
    mediaInto(*node, spacingByClass, breakpoints, QStringLiteral("gap"), gapCss);
    return node;
}

WebNode* WebCompiler::compileLayoutBuilder(QuorlElement& element)
{
    WebPageState& page = *m_page;
    const double seed = widestBandWidth();
    const auto rememberSeed = [&page](const VariableRef& variable) {
        // Only the first value seen is kept. If one variable serves as both "maxWidth" and
        // "minWidth", or is shared by nested builders, a second save would record the seed as its
        // own value.
        const bool known = std::any_of(page.sizeSeeds.begin(), page.sizeSeeds.end(),
                                       [&](const auto& entry) { return entry.first == variable; });
        if (!known)
            page.sizeSeeds.emplace_back(variable, variable->value());
    };

    std::vector<std::pair<QString, VariableRef>> outputs;
    std::vector<VariableRef> widths;
    for (const char16_t* key : {u"maxWidth", u"minWidth", u"maxHeight", u"minHeight",
                                u"crossAxisExtent", u"viewportMainAxisExtent"}) {
        const QString name = QString::fromUtf16(key);
        VariableRef variable = ElementRead::varAt(element, name);
        if (!variable)
            continue;
        outputs.emplace_back(name, variable);
        // Heights and the viewport extent are still published as outputs, but they stay out of
        // this list because the container set up below is queried by inline size only.
        if (name == u"maxWidth" || name == u"minWidth" || name == u"crossAxisExtent")
            widths.push_back(variable);
    }
    const VariableRef scrollOffset = ElementRead::varAt(element, QStringLiteral("scrollOffset"));
    if (scrollOffset) {
        // The value must be remembered before the zero is written, or restoreSizeSeeds would have
        // nothing but the zero to give back.
        rememberSeed(scrollOffset);
        scrollOffset->setValueWithoutNotify(Value(std::int64_t(0)));
    }
    // Everything under the builder is compiled as if laid out at the widest band; member views
    // are remembered but cannot be written.
    for (const auto& [name, variable] : outputs) {
        rememberSeed(variable);
        // Height outputs get this width as well. The seeds stay in the variables after this method
        // returns, until restoreSizeSeeds runs.
        variable->setValueWithoutNotify(Value(seed));
    }

    std::vector<WebNode*> kids;
    {
        // The scope closes before the builder's own node is made, so only the children are
        // compiled against these widths.
        WidthScope scope(page.containerWidthVars, widths);
        kids = compileChildren(element);
    }

    // With nothing to publish there is nothing to measure, so a lone child is returned without a
    // wrapper. No children, or several, share one element that generates no box and leaves layout
    // to the parent.
    if (outputs.empty() && !scrollOffset) {
        if (kids.size() == 1)
            return kids.front();
        OrderedTextMap styles;
        styles.set(QStringLiteral("display"), QStringLiteral("contents"));
        WebNode* wrapper = page.nodes->make(QStringLiteral("div"));
        wrapper->styles = std::move(styles);
        wrapper->children = kids;
        return wrapper;
    }

    WebNode* node = page.nodes->make(QStringLiteral("div"));
    // Inline-size containment stops the content from giving the box its width, so without an
    // explicit width it could collapse where the parent shrinks to fit.
    node->styles.set(QStringLiteral("width"), QStringLiteral("100%"));
    if (!widths.empty())
        node->styles.set(QStringLiteral("container-type"), QStringLiteral("inline-size"));
    if (kids.size() == 1)
        fillThrough(node->styles, kids.front());
    node->children = kids;
    if (!outputs.empty()) {
        // The id is the entry's index, so it must be taken before the push. Children are already
        // compiled here: a builder nested in this one took 0, and this one gets 1.
        const int id = static_cast<int>(page.sizeClients.size());
        node->attributes.set(QStringLiteral("data-quorl-size"), QString::number(id));
        page.sizeClients.push_back(WebSizeClient{id, outputs, seed});
    }
    if (scrollOffset) {
        // Scroll clients are numbered separately from size clients, so one node can carry the same
        // number in both attributes.
        const int id = static_cast<int>(page.scrollOffsetClients.size());
        node->attributes.set(QStringLiteral("data-quorl-sscroll"), QString::number(id));
        page.scrollOffsetClients.push_back(WebScrollOffsetClient{id, scrollOffset});
    }
    // Recorded under the same condition that set the container type, with this builder's own
    // widths and not those of an enclosing one.
    if (!widths.empty())
        page.containerNodes.insert(node, widths);
    node->fillsWidth = true;
    return node;
}

} // namespace quorl
