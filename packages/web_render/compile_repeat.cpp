// WebCompiler: Repeat expansion within the page's copy budget, macro instances, and the element
// readers the view compilers share. The rest of the class is in compile.cpp.

#include "web_render/compile.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/compile_warning.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <cmath>

namespace quorl {

namespace {

// Counts past this are far beyond any copy budget; clamping first keeps the conversion of a huge
// or infinite double to an integer defined.
constexpr double kCountCeiling = 1e15;

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. Infinities end on the ceiling with
// their sign kept.
std::int64_t clampedInteger(double value)
{
    // NaN needs its own exit: it compares false with both bounds, so the clamp would hand it on
    // unchanged to a conversion that has no defined result.
    if (std::isnan(value))
        return 0;
    return static_cast<std::int64_t>(std::clamp(value, -kCountCeiling, kCountCeiling));
}

// Counts the element itself and all its descendants, walking with an explicit stack instead of
// recursion. The result is at least 1, which templateTurns needs twice: it divides by the size,
// and it reads 0 as "not measured yet".
std::int64_t elementCount(const QuorlElement& top)
{
    std::int64_t count = 0;
    std::vector<const QuorlElement*> pending = {&top};
    while (!pending.empty()) {
        const QuorlElement* element = pending.back();
        pending.pop_back();
        ++count;
        for (const QuorlElementRef& child : element->childElements()) {
            if (child)
                pending.push_back(child.get());
        }
    }
    return count;
}

// The limit set by the element's document wins; without one, the default of a fresh QuorlLimits
// applies.
std::int64_t copyLimitOf(const QuorlElement& element)
{
    if (const std::optional<QuorlLimits> limits = element.documentLimits())
        return limits->maxExpandedElements;
    return QuorlLimits{}.maxExpandedElements;
}

// The raw `count`, else `values`, when it follows a variable: a variable or a reactive expression.
std::optional<Value> followedCount(const QuorlElement& repeat)
{
    // The first of the two parameters that is present decides alone. A fixed `count` of 3 next to
    // a `values` that follows a variable ends at the nullopt below, and `values` is not looked at.
    for (const char16_t* name : {u"count", u"values"}) {
        const std::optional<Value> raw = ElementRead::rawAt(repeat, QString::fromUtf16(name));
        if (!raw)
            continue;
        if (quorlVariableOf(*raw))
            return raw;
        if (const auto expression = raw->hostAs<QuorlExpressionContext>();
            expression && expression->isReactive())
            return raw;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// ---- Element readers

std::optional<std::int64_t> WebCompiler::readInt(const QuorlElement& element, const QString& key)
{
    // Takes the value in steps: an integer as it is, another number truncated and clamped, the
    // rest through its trimmed text, so " 12 " can still be read. A missing key goes the same way
    // as a null value, with an empty text.
    const std::optional<Value> raw = ElementRead::rawAt(element, key);
    Value value;
    if (raw) {
        try {
            value = ElementRead::plainValue(*raw);
        } catch (const WebEvaluationFailure&) {
            // An expression that fails to evaluate counts as no number here; the exception does
            // not leave the reader and end the compile.
            return std::nullopt;
        }
    }
    if (value.isInt())
        return value.toInt();
    if (value.isNumber()) {
        if (std::isnan(value.toNumber()))
            return std::nullopt;
        return clampedInteger(value.toNumber());
    }
    const QString text = value.isNull() ? QString() : valueToText(value);
    return parseInteger(text.trimmed());
}

// Leaves out null children and object elements, and gives an empty list for an element that is
// neither single-child nor multi-child. Macro definitions are not expanded: compileSwitcher looks
// for them in this list and makes the instances itself.
std::vector<QuorlElementRef> WebCompiler::rawChildren(const QuorlElement& element)
{
    std::vector<QuorlElementRef> kids;
    if (!element.isMultiChild() && !element.isSingleChild())
        return kids;
    for (const QuorlElementRef& child : element.childElements()) {
        if (child && !child->isObjectElement())
            kids.push_back(child);
    }
    return kids;
}

// The first match in child order wins when an id is repeated. A child without an id never matches,
// not even an empty `id`, because an empty optional is unequal to every string.
QuorlElementRef WebCompiler::childById(const QuorlElement& element, const QString& id)
{
    for (const QuorlElementRef& child : children(element)) {
        if (ElementRead::strAt(*child, QStringLiteral("id")) == id)
            return child;
    }
    return nullptr;
}

// ---- Repeat

std::vector<WebNode*> WebCompiler::expandRepeat(QuorlElement& repeat)
{
    std::shared_ptr<QuorlMacrosElement> templateElement;
    // The first macro with no id or with `itemBuilder` becomes the template; a macro with another
    // id is passed over. An unnamed macro standing before an `itemBuilder` one is therefore the
    // one used.
    for (const QuorlElementRef& child : repeat.childElements()) {
        auto macro = std::dynamic_pointer_cast<QuorlMacrosElement>(child);
        if (!macro)
            continue;
        const std::optional<QString> id = ElementRead::strAt(*macro, QStringLiteral("id"));
        if (!id || *id == u"itemBuilder") {
            templateElement = std::move(macro);
            break;
        }
    }
    if (!templateElement) {
        warn(web_warning::noopAction,
             QStringLiteral("`Repeat` without an `@Macros id:itemBuilder` template"));
        return {};
    }
    std::int64_t count = 0;
    // A numeric `count` has priority. If it is absent or evaluates to something other than a
    // number, the length of the `values` list is used, and without a list the count stays 0.
    if (const std::optional<Value> value = ElementRead::read(repeat, QStringLiteral("count"));
        value && value->isNumber()) {
        // An infinite or NaN count means no copies here, so it is caught before clampedInteger,
        // which would turn infinity into 1e15.
        count = value->isInt()                     ? value->toInt()
                : std::isfinite(value->toNumber()) ? clampedInteger(value->toNumber())
                                                   : 0;
    } else if (const std::optional<Value> values =
                   ElementRead::read(repeat, QStringLiteral("values"));
               values && values->isList()) {
        count = static_cast<std::int64_t>(values->toList()->size());
    }
    // Either the whole count or 0, never a part of it.
    const std::int64_t turns = templateTurns(repeat, *templateElement, count);
    std::vector<WebNode*> copies;
    for (std::int64_t index = 0; index < turns; ++index) {
        // A copy that yields no node is dropped, but the others keep their own index: if copy 1 of
        // three is empty, the remaining nodes are marked 0 and 2.
        if (WebNode* node = compileTemplateItem(templateElement, index))
            copies.push_back(node);
    }
    // Checked even when no copy was built, so a list whose variable starts at 0 still gets its
    // container and its client list record.
    const std::optional<Value> liveCount = followedCount(repeat);
    if (!liveCount)
        return copies;
    // A count that follows a variable may change in the browser: the copies go into a box that
    // lays out as its content, and the page script renders the rows there when the variable is
    // the page's to change. Otherwise the build-time copies stay.
    WebNode* container = m_page->nodes->make(QStringLiteral("div"));
    container->styles.set(QStringLiteral("display"), QStringLiteral("contents"));
    container->children = std::move(copies);
    WebClientList list;
    list.id = m_page->clientListCount++;
    list.container = container;
    list.rowTemplate = templateElement;
    // Holds the raw variable or expression, not the number computed above, so that the record
    // still names what the count follows.
    list.itemCount = liveCount;
    list.plainRows = true;
    m_page->clientFilledNodes.insert(container);
    m_page->clientLists.push_back(std::move(list));
    return {container};
}

// Admits a repeat only if all its copies fit into what is left of the page's budget, and charges
// them at once. With a limit of 100, 80 elements already copied and a template of 4, 20 / 4 leaves
// room for 5: a count of 5 raises the total to 100, while 6 gives a warning, returns 0 and charges
// nothing.
std::int64_t WebCompiler::templateTurns(const QuorlElement& element,
                                        const QuorlElement& templateElement, std::int64_t count)
{
    if (count <= 0)
        return 0;
    WebPageState& page = *m_page;
    // Sizes are cached by the template's address, so a template used by many repeats is walked
    // once.
    std::int64_t size = page.templateSizes.value(&templateElement, 0);
    if (size == 0) {
        size = elementCount(templateElement);
        page.templateSizes.insert(&templateElement, size);
    }
    const std::int64_t limit = copyLimitOf(element);
    // The limit comes from the element's document while the total belongs to the page, so the
    // total can already be above this limit; the max turns that into no room. Dividing the room,
    // rather than multiplying the count, avoids an overflow with a huge count.
    const std::int64_t available = std::max<std::int64_t>(0, limit - page.copiedElements) / size;
    if (count <= available) {
        // Cannot overflow: the check above has shown that count * size is at most the room left.
        page.copiedElements += count * size;
        return count;
    }
    warn(web_warning::resultLimit,
         u'`' + (element.hasName() ? element.name() : QStringLiteral("Repeat")) +
             QStringLiteral("` would copy its template ") + intToText(count) +
             QStringLiteral(" times — ") + intToText(size) +
             QStringLiteral(" element(s) each, past the limit of ") + intToText(limit) +
             QStringLiteral(" copied elements a page; nothing was built"));
    return 0;
}

// Expands a macro outside the markup by building a small tree with one use of it. The expansion
// must have its arguments before it is mounted, and it is stored on the page last, so a failed
// expansion or mount throws and leaves nothing recorded.
std::shared_ptr<QuorlElement>
WebCompiler::instantiateMacro(const std::shared_ptr<QuorlMacrosElement>& macro,
                              const std::vector<std::pair<QString, Value>>& args)
{
    // A fresh root below the definition, so names an instance does not define resolve where the
    // macro was defined.
    auto root = std::make_shared<QuorlRootElement>();
    root->setParent(macro.get());
    if (QuorlRootElement* home = macro->root()) {
        root->setScopeId(home->scopeId());
        // Set only when the home root has a resolver, so a missing one does not replace what the
        // new root starts with.
        if (const auto& resolver = home->variableResolver())
            root->setVariableResolver(resolver);
    }
    auto use = std::make_shared<QuorlSingleElement>();
    use->setName(QStringLiteral("Macros"));
    for (const auto& [name, value] : args)
        use->params().insert(Value(name), value);
    root->addChild(use);
    Result<std::shared_ptr<QuorlMacrosBuiltElement>> item =
        QuorlElementParser::createElementFromMacros(*use, *macro, 1, root->expansionBudget());
    if (!item)
        throw WebEvaluationFailure{item.error()};
    // The arguments were given to the use for the expansion; they are repeated on the built
    // element so that its own params hold them when mountTree runs.
    for (const auto& [name, value] : args)
        (*item)->params().insert(Value(name), value);
    if (Result<void> mounted = mountTree(root); !mounted)
        throw WebEvaluationFailure{mounted.error()};
    m_page->templateInstances.push_back(*item);
    // `root` is a local pointer, so the page has to hold it for the tree to outlive this call
    // together with the returned element.
    m_page->instanceRoots.push_back(root);
    return *item;
}

// Compiles one copy with its zero-based index as the `index` argument. `isFocused` is passed only
// when true; otherwise the instance gets no such argument at all, rather than false.
WebNode*
WebCompiler::compileTemplateItem(const std::shared_ptr<QuorlMacrosElement>& templateElement,
                                 std::int64_t index, bool isFocused)
{
    if (!templateElement)
        return nullptr;
    std::vector<std::pair<QString, Value>> args = {{QStringLiteral("index"), Value(index)}};
    if (isFocused)
        args.emplace_back(QStringLiteral("isFocused"), Value(true));
    const std::shared_ptr<QuorlElement> item = instantiateMacro(templateElement, args);
    WebNode* node = compileElement(*item);
    if (node)
        node->attributes.set(QStringLiteral("data-quorl-item"), intToText(index));
    return node;
}

} // namespace quorl
